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

// The path of the file that `path` stands for: a link is followed (a relative target is
// taken from the link's own folder) until a name that is no link, which need not exist.
// SymLinkLoop after 40 links.
Result<std::string> final_path(const Dir& at, std::string_view path);

// The text of the symbolic link `name` of `at`.
Result<std::string> read_link(const Dir& at, std::string_view name);
// The path that `path` leads to, absolute, with every link on it followed.
Result<std::string> resolved_path(std::string_view path);
// Where a file written at `path` (relative to the current folder) would land, for a path
// that need not exist: the absolute path with every link on it followed, one whose target
// is not there included, and "." and ".." taken as the system takes them; the names that
// are not there yet are kept as written. NotDir where a file stands in a folder's place,
// FileNotFound for ".." after a name that is not there, SymLinkLoop after 40 links.
Result<std::string> landing_path(std::string_view path);

}
