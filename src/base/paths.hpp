#pragma once
// Path text, and where a path leads: the one way the file layer follows a link.
#include "base/error.hpp"
#include "base/files.hpp"

#include <string>
#include <string_view>

namespace vorlanth::fs {

// "a" + "/" + "b"; no separator is doubled when `a` already ends in one, and an empty
// `a` gives `b`.
std::string join_path(std::string_view a, std::string_view b);

// The part of a path before its last "/" ("" when there is none), and the part after.
std::string_view parent_path(std::string_view path);
std::string_view base_name(std::string_view path);

// Where a file written at `path` lands: the folder that holds it, open, and its name
// there. A link at the end of the path is followed (a relative target from the link's own
// folder) to a name that is no link, which need not exist; the folders on the way are
// taken as the system takes them ("..", links). The folder's handle pins the place: what
// is done there later is done in that folder whatever the links say by then. IsDir for a
// path that names a folder by its form ("x/", "x/.", ".."), SymLinkLoop after 40 links,
// and the folder's own errors (FileNotFound, NotDir, AccessDenied, ...).
struct Landing {
    Dir folder;
    std::string folder_path;  // the folder's path, relative where `path` was ("" for `at`)
    std::string name;         // the name in it
};
Result<Landing> land(const Dir& at, std::string_view path);

}
