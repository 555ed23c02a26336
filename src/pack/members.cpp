/*
 * Fetches pack members by name from a table or a folder, and stores a problem text for failures
 * other than a lack of memory. Both builders put the caller's problem slot into the source by
 * pointer, so the slot must outlive the source. A set folder pointer makes read_pack_member ignore
 * the table. The reporters hand store_problem a closure that makes the text, and return the error
 * for the caller to pass up.
 */
#include "pack/members.hpp"

#include "pack/member_names.hpp"

#include <charconv>

namespace vorlanth::pack {

PackSource source_of_table(std::span<const PackFile> files, Problem& problem,
                           std::span<const builtin::ConvertedSample> converted) {
    PackSource s;
    s.files = files;
    s.problem = &problem;
    s.converted = converted;
    return s;
}

PackSource source_of_folder(const fs::Dir& folder, Problem& problem) {
    PackSource s;
    s.folder = &folder;
    s.problem = &problem;
    return s;
}

std::string decimal(uint64_t n) {
    // 64 bits need at most 20 characters, sign included, so the conversion cannot run out of room
    // and its error code is not tested.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

std::string decimal(int64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

namespace {

// Stores a text made by `make` as the load's problem.
template <class Make>
std::unexpected<Error> store_problem(const PackSource& source, Make make) {
    // make() finishes before report is entered, so memory that runs out while the text is built
    // leaves the slot untouched.
    return report(*source.problem, make());
}

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}, std::string_view d = {},
                   std::string_view e = {}) {
    std::string t;
    t.reserve(a.size() + b.size() + c.size() + d.size() + e.size());
    t.append(a).append(b).append(c).append(d).append(e);
    return t;
}

std::unexpected<Error> report_cannot_read(const PackSource& source, std::string_view name, Error e) {
    return store_problem(source, [&] { return joined(name, ": cannot read it (", error_name(e), ")"); });
}

}

Result<MemberBytes> read_pack_member(const PackSource& source, std::string_view name) {
    if (!source.folder) {
        for (const PackFile& f : source.files) {
            if (f.name == name) {
                MemberBytes m;
                m.borrowed = f.data;
                return m;
            }
        }
        return report_cannot_read(source, name, Error::FileNotFound);
    }
    // Memory that runs out while the member is read passes up to the load's catch: the
    // load gives OutOfMemory, as it does for the file layer's own OutOfMemory. Only a file
    // that cannot be read is named in a problem line.
    Result<fs::File> file = fs::open_file(*source.folder, name);
    // The file is recorded once it is open, before its bytes are read, so one that then fails to
    // read is listed too. A file whose id cannot be had is left out, and the load goes on.
    if (file && source.read_files) {
        if (Result<fs::FileId> id = fs::file_id(*file)) source.read_files->push_back(*id);
    }
    // A failed open is carried into `r`, so opening and reading share the error handling below.
    Result<fs::ReadBytes> r = file ? fs::read_to_end<fs::ReadBytes>(*file, member_size_limit) : fail(file.error());
    if (!r) {
        if (r.error() == Error::OutOfMemory) return fail(Error::OutOfMemory);
        return report_cannot_read(source, name, r.error());
    }
    MemberBytes m;
    // bytes() goes by this flag alone; without it the empty borrowed span would be returned.
    m.is_owned = true;
    m.owned = std::move(*r);
    return m;
}

namespace {

// The plain-file-name rule for member names that pack files give: no empty name, no
// '/', '\' or NUL byte, and no two full stops in a row (except the name "." itself).
bool is_plain_file_name(std::string_view name) {
    if (name.empty()) return false;
    // The length 3 is given because a view made from the literal alone would end before the NUL
    // byte and let it through.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    if (name.size() == 1) return true;
    // Two full stops are refused anywhere: "a..b" fails as ".." does, while "a.b" passes.
    return name.find("..") == std::string_view::npos;
}

}

Status check_plain_file_name(const PackSource& source, std::string_view name) {
    if (is_plain_file_name(name)) return {};
    return store_problem(source,
                         [&] { return joined(member_name(Member::pack), ": \"", name, "\" is not a plain file name"); });
}

std::unexpected<Error> report_file_problem(const PackSource& source, std::string_view file, std::string_view message) {
    return store_problem(source, [&] { return joined(file, ": ", message); });
}

std::unexpected<Error> report_sdl_error(const PackSource& source, std::string_view name, const char* error_text) {
    // A null text becomes an empty message, since a string_view must not be made from a null
    // pointer.
    return store_problem(source, [&] { return joined(name, ": ", error_text ? error_text : ""); });
}

std::unexpected<Error> report_zon_error(const PackSource& source, std::string_view file, std::string_view text,
                                        uint32_t offset, std::string_view message) {
    // An offset beyond the text is held to its end, so the loop stays in range.
    size_t end = offset < text.size() ? offset : text.size();
    uint64_t line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    // Columns count bytes from 1: in "ab\ncd", offset 4 has line_start 3 and gives 2:2.
    uint64_t column = end - line_start + 1;
    return store_problem(source, [&] {
        std::string t = joined(file, ": ", decimal(line), ":", decimal(column));
        t.append(": error: ").append(message).append("\n");
        return t;
    });
}

}
