#pragma once
// The built-in pack's params.zon and a way to hold a read record to the file it came from:
// the values of a ZON text in one canonical form, free of the file's field order, comments
// and layout, with a string the same as the list of its bytes and a null field the same as
// one left out.
#include "params/params_read.hpp"
#include "zon/zon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlanth::params::testing {

inline std::string builtin_params_text() {
    std::ifstream file(VORLANTH_SOURCE_DIR "/src/builtin/params.zon", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string canonical_value(const zon::Document& doc, zon::NodeIndex n) {
    const zon::Node node = doc.node(n);
    const std::string sign = node.negative ? "-" : "";
    switch (node.kind) {
    case zon::Kind::True: return "true";
    case zon::Kind::False: return "false";
    case zon::Kind::Null: return "null";
    case zon::Kind::Inf: return sign + "inf";
    case zon::Kind::Nan: return "nan";
    case zon::Kind::Int:
    case zon::Kind::Char: return sign + std::to_string(node.magnitude);
    case zon::Kind::Float: return sign + "float@" + std::to_string(node.offset);  // none in params
    case zon::Kind::EnumLiteral: return "." + std::string(doc.text_of(n));
    case zon::Kind::String: {
        std::string out = "[";
        for (unsigned char c : doc.text_of(n)) out += std::to_string(c) + ",";
        return out + "]";
    }
    case zon::Kind::Empty: return "[]";
    case zon::Kind::List: {
        std::string out = "[";
        for (const zon::Entry& e : doc.entries_of(n)) out += canonical_value(doc, e.value) + ",";
        return out + "]";
    }
    case zon::Kind::Record: {
        std::vector<std::pair<std::string, std::string>> fields;
        // A null field reads as one left out (an optional value without one).
        for (const zon::Entry& e : doc.entries_of(n))
            if (doc.kind(e.value) != zon::Kind::Null) fields.emplace_back(e.name, canonical_value(doc, e.value));
        std::sort(fields.begin(), fields.end());
        std::string out = "{";
        for (const auto& [name, value] : fields) out += name + "=" + value + ",";
        return out + "}";
    }
    }
    return "?";
}

// The values of a ZON text in canonical form, one line per top-level field so that a
// difference shows where it is.
inline std::string zon_values(std::string_view text) {
    zon::Diagnostic diag;
    Result<zon::Document> doc = zon::parse(text, diag);
    if (!doc) {
        ADD_FAILURE() << diag.message << " at byte " << diag.offset;
        return {};
    }
    if (doc->kind(doc->root) != zon::Kind::Record) return canonical_value(*doc, doc->root);
    std::vector<std::string> lines;
    for (const zon::Entry& e : doc->entries_of(doc->root)) lines.push_back(std::string(e.name) + " = " + canonical_value(*doc, e.value));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The built-in params.zon as the reader reads it.
inline Params builtin_params() {
    zon::Diagnostic diag;
    Result<Params> read = read_params(builtin_params_text(), diag);
    EXPECT_TRUE(read) << diag.message << " at byte " << diag.offset;
    return read ? *read : Params{};
}

}
