#pragma once
// The ZON front end, typed reader and writer: the one reader and writer of every pack
// member and user file.
//
// Reading a whole member or user file into a record:
//
//     zon::Diagnostic diag;
//     Result<Tile> tile = zon::read_text<Tile>(text, diag);
//     // on Error::ParseZon, diag holds the one problem (message, byte offset, optional note)
//
// Places are byte offsets into the text; zon::place_of turns one into a line and a column,
// both counted in bytes from 1.
//
// Memory that runs out throws std::bad_alloc up to the operation that reads or writes (a
// pack load, the reading or writing of a user's file, an import: base/out_of_memory.hpp).
#include "base/error.hpp"
#include "zon/diagnostic.hpp"
#include "zon/schema.hpp"

// The value tree, the front end and the typed reader's templates live in these headers;
// including zon.hpp gives all of them. Their entry points:
//
//   Result<Document> parse(std::string_view text, Diagnostic& first);
//       the tree of a text, or ParseZon with its first syntax problem (pack members)
//   Result<Document> parse_all(std::string_view text, std::vector<Diagnostic>& problems);
//       the tree, or ParseZon with every syntax problem in text order (user files)
//   template <class T> Result<T> read_text(std::string_view text, Diagnostic& diag);
//       parse, then the typed read of the root as T; a root that is not a record gives
//       "expected struct" at the root value; ParseZon with diag filled
//   template <class T> Status read_value(const Document& doc, NodeIndex node, T& out, Diagnostic& diag);
//       the typed read of one value of a tree
//   template <class T> Result<T> read_text_all(std::string_view text, std::vector<Diagnostic>& problems);
//       as read_text for a user file: every syntax problem of the text, or else the one
//       problem of the typed read
//   template <class T> std::string write_text(const T& value, const WriteOptions& options = {});
//       the ZON text of a value, ending with one line feed; WriteOptions::omit_defaults
//       leaves out fields that hold their default
//   std::string member_problem(file, text, diag), user_file_problems(path, text, problems)
//       the problem texts of a pack member and of a user file (diagnostic.hpp)
//   A type with reading or writing rules of its own (a union, say) provides zon_read /
//   zon_write hooks, found by argument-dependent lookup; read.hpp and write.hpp say how.
#include "zon/tree.hpp"
#include "zon/read.hpp"
#include "zon/write.hpp"
