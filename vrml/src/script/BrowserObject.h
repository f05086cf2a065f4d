// BrowserObject: the global Browser object scripts use to ask about and change their world.
#pragma once

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace vrml::script {

// Defines the global Browser (after the prelude ran). Runs inside a protected call.
void installBrowser(duk_context* ctx);

}  // namespace vrml::script
