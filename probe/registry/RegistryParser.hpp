// RegistryParser.hpp - reads the text of a Wine registry file (system.reg, user.reg) into a tree of keys.
#pragma once

#include "RegistryKey.hpp"

#include <memory>
#include <string_view>

namespace winereg {

// The file's first line must be "WINE REGISTRY Version 2", or the hive is empty. Then, line by line:
//   [Key\\Path] 1797080253        a key (path relative to the hive's root, escaped, timestamp ignored)
//   @="text"  "name"="text"       REG_SZ values (the default value is "@")
//   "name"=str(2):"..."  str(7):"..."  str:"..."    REG_EXPAND_SZ, REG_MULTI_SZ, REG_SZ
//   "name"=dword:0000002a         REG_DWORD
//   "name"=hex:01,02  hex(b):...  binary data of type REG_BINARY or the given type (in hex); a
//                                 line ending in a backslash continues on the next one
//   ;comment  #time=...  #arch=... (ignored)
// A damaged line never stops the reading: a damaged key line drops that key's lines up to the next
// key, a damaged value line drops that value. Keys nest at most 512 deep, with names of at most 255
// characters, as in Windows; longer ones count as damaged.
std::unique_ptr<RegistryKey> parseRegistry(std::string_view text);

}  // namespace winereg
