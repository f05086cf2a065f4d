// CapturingSystem: a System that keeps every message instead of printing it, installed as
// theSystem for its lifetime, so tests can check what the library reported.
#pragma once

#include "vrml/System.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class CapturingSystem : public System {
public:
    // Each instance saves whatever theSystem was and puts it back on destruction, so nested
    // instances must end in reverse order of creation, as scoped locals do, or theSystem is left
    // pointing at a destroyed object.
    CapturingSystem() : previous_(theSystem) { theSystem = this; }
    ~CapturingSystem() override { theSystem = previous_; }

    std::vector<std::string> errors, warnings, infos, debugs;
    std::vector<std::string> loadedUrls;   // the links followed, through loadUrl

    // Records the address and reports success without fetching anything; the second argument is
    // ignored.
    bool loadUrl(const std::string& url, const std::vector<std::string>&) override
    {
        loadedUrls.push_back(url);
        return true;
    }

    void verror(const char* format, va_list args) override { errors.push_back(text(format, args)); }
    void vwarn(const char* format, va_list args) override { warnings.push_back(text(format, args)); }
    void vinform(const char* format, va_list args) override { infos.push_back(text(format, args)); }
    void vdebug(const char* format, va_list args) override { debugs.push_back(text(format, args)); }

    // Matches by substring, not equality: contains(errors, "bad") is true for "a.wrl:3: bad".
    static bool contains(const std::vector<std::string>& list, std::string_view part)
    {
        for (const auto& s : list)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
    // Counts entries that hold part, not occurrences, so an entry holding it twice adds one.
    static int count(const std::vector<std::string>& list, std::string_view part)
    {
        int n = 0;
        for (const auto& s : list)
            if (s.find(part) != std::string::npos) ++n;
        return n;
    }
    // loadedUrls is left as it is.
    void clear() { errors.clear(); warnings.clear(); infos.clear(); debugs.clear(); }

private:
    // Messages longer than 4095 characters are cut there, since vsnprintf always ends the buffer
    // with a terminator.
    static std::string text(const char* format, va_list args)
    {
        char buffer[4096];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        return buffer;
    }
    System* previous_;
};
