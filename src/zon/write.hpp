#pragma once
// The ZON writer: the text of a value in the one layout that every written file shares.
//
// A record or tuple is `.{ ... }`. With more than two entries it is broken over lines: one
// entry a line, four spaces deeper than the line that opened it, each followed by ",", and
// "}" on a line of its own at the opening line's indentation. With one or two entries it
// stays on one line with a blank inside each brace and after each comma (`.{ .x = 8, .y = 15 }`),
// except that a tuple or list of exactly one element has no blanks (`.{5}`); an empty one is
// `.{}`. Containers on one line do not count as levels of indentation. Fields are
// `.name = value`; enum values `.name`; booleans `true`/`false`; integers decimal; an absent
// optional `null`; strings (and byte strings) are quoted with escapes (see write_string).
//
// A type with writing rules of its own provides a hook, found by argument-dependent lookup
// in the type's namespace:
//
//     void zon_write(zon::Writer& w, const RegisterWrite& value);
//
// It writes exactly one value at the writer's position, using the pieces below: for
// `.{ .control = 121 }`
//
//     zon::Container c = zon::begin_container(w, 1, zon::EntryWay::by_name);
//     zon::begin_field(c, "control");
//     zon::write_value(w, value.value);
//     zon::end_container(c);
//
// and for `.silence` zon::write_literal(w, "silence").
#include "base/error.hpp"
#include "zon/schema.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorlanth::zon {

struct WriteOptions {
    // Leave out every record field declared with a default (v.field) that holds the value
    // of a default-constructed record. Fields declared with v.required are always written.
    bool omit_defaults = false;
};

struct Writer {
    std::string out;
    WriteOptions options;
    uint8_t level = 0;  // the number of broken containers around (saturating; indented up to 63)
};

// One record, tuple or list being written.
struct Container {
    Writer* w = nullptr;
    size_t count = 0;   // entries it will hold
    bool tuple = false; // positional entries
    bool broken = false;
    size_t written = 0;
};

// How a container's entries are written: by name (".x = 1") or by position (a tuple, a list).
enum class EntryWay : uint8_t { by_name, by_position };

// Opens a container that will hold `count` entries.
Container begin_container(Writer& w, size_t count, EntryWay way);
// Starts the next positional entry; the value follows.
void begin_entry(Container& c);
// Starts the next field: ".name = "; the value follows.
void begin_field(Container& c, std::string_view name);
void end_container(Container& c);

void write_int(Writer& w, int64_t value);
void write_bool(Writer& w, bool value);
void write_null(Writer& w);
// An enum value: "." and the name (as @"..." when it is no plain identifier or is a
// keyword, as `.@"if"`). Field names are written the same way.
void write_literal(Writer& w, std::string_view name);
// A quoted string. Bytes 0x20 to 0x7E stay as they are but '"' and '\', which get a
// backslash; tab, LF and CR are \t, \n, \r; other bytes below 0x20 and 0x7F are \xNN. A valid
// UTF-8 sequence stays, except those of U+0085, U+2028, U+2029 and U+FEFF, whose bytes are
// written as \xNN like every byte that does not start a valid sequence.
void write_string(Writer& w, std::string_view bytes);

template <class T>
concept HasWriteHook = requires(Writer& w, const T& v) { zon_write(w, v); };

template <class T>
void write_value(Writer& w, const T& value);

// One field of a record being written, and whether it holds its default.
struct WriteSlot {
    std::string_view name;
    const void* member = nullptr;
    void (*write)(Writer&, const void*) = nullptr;
    bool omit = false;
};

template <class M>
void write_erased(Writer& w, const void* member) {
    write_value(w, *static_cast<const M*>(member));
}

template <class M>
bool same_value(const M& a, const M& b, const WriteOptions& options) {
    if constexpr (std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string>) {
        return a == b;
    } else {
        Writer wa{{}, options, 0};
        Writer wb{{}, options, 0};
        write_value(wa, a);
        write_value(wb, b);
        return wa.out == wb.out;
    }
}

// Collects the fields of a record to write, comparing each v.field member with the same
// member of a default-constructed record when defaults are left out.
struct WriteCollector {
    std::vector<WriteSlot> slots;
    std::vector<const void*> defaults;  // the default record's members, in order
    const WriteOptions* options = nullptr;
    size_t index = 0;

    template <class M>
    void field(std::string_view name, M& m, IntWidth = {}) {
        bool omit = false;
        if (options && options->omit_defaults && index < defaults.size())
            omit = same_value(m, *static_cast<const M*>(defaults[index]), *options);
        slots.push_back(WriteSlot{name, &m, &write_erased<M>, omit});
        ++index;
    }
    template <class M>
    void required(std::string_view name, M& m, IntWidth = {}) {
        slots.push_back(WriteSlot{name, &m, &write_erased<M>, false});
        ++index;
    }
};

// The addresses of a record's members, in declaration order.
struct AddressCollector {
    std::vector<const void*> addresses;
    template <class M>
    void field(std::string_view, M& m, IntWidth = {}) { addresses.push_back(&m); }
    template <class M>
    void required(std::string_view, M& m, IntWidth = {}) { addresses.push_back(&m); }
};

template <class T>
void write_value(Writer& w, const T& value) {
    if constexpr (HasWriteHook<T>) {
        zon_write(w, value);
    } else if constexpr (is_optional<T>::value) {
        if (value) write_value(w, *value);
        else write_null(w);
    } else if constexpr (std::is_same_v<T, bool>) {
        write_bool(w, value);
    } else if constexpr (Integer<T>) {
        write_int(w, static_cast<int64_t>(value));
    } else if constexpr (Enum<T>) {
        const auto names = literal_names<T>();
        const auto index = static_cast<size_t>(value);
        // A value outside the literals cannot come from the reader; it is written as its
        // number rather than read past the table.
        if (index < names.size()) write_literal(w, names[index]);
        else write_int(w, static_cast<int64_t>(index));
    } else if constexpr (std::is_same_v<T, std::string>) {
        write_string(w, value);
    } else if constexpr (is_vector<T>::value || is_array<T>::value) {
        Container c = begin_container(w, value.size(), EntryWay::by_position);
        for (const auto& element : value) {
            begin_entry(c);
            write_value(w, element);
        }
        end_container(c);
    } else if constexpr (Record<T>) {
        T& record = const_cast<T&>(value);
        WriteCollector collector;
        collector.options = &w.options;
        T defaults{};
        if (w.options.omit_defaults && !Tuple<T>) {
            AddressCollector a;
            zon_fields(a, defaults);
            collector.defaults = std::move(a.addresses);
        }
        collector.slots.reserve(field_count<T>());
        zon_fields(collector, record);
        size_t count = 0;
        for (const WriteSlot& s : collector.slots)
            if (!s.omit) ++count;
        Container c = begin_container(w, count, Tuple<T> ? EntryWay::by_position : EntryWay::by_name);
        for (const WriteSlot& s : collector.slots) {
            if (s.omit) continue;
            if constexpr (Tuple<T>) begin_entry(c);
            else begin_field(c, s.name);
            s.write(w, s.member);
        }
        end_container(c);
    } else {
        static_assert(sizeof(T) == 0, "no ZON writing for this type: give it zon_fields or a zon_write hook");
    }
}

// The ZON text of a value, ending with one line feed.
template <class T>
std::string write_text(const T& value, const WriteOptions& options = {}) {
    Writer w{{}, options, 0};
    write_value(w, value);
    w.out += '\n';
    return std::move(w.out);
}

}
