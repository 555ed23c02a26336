// A register write in ZON: `.{ .control = v }`, `.{ .sweep = v }`, `.{ .low = v }`,
// `.{ .high = v }` with a byte value, or the bare `.silence` and `.silence_all`.
#include "sound/bank.hpp"

#include "zon/read.hpp"
#include "zon/write.hpp"

namespace vorlanth::sound {

Status zon_read(zon::Reader& r, zon::NodeIndex n, RegisterWrite& out) {
    Result<zon::UnionChoice> choice = zon::union_choice(r, n);
    if (!choice) return fail(choice.error());
    Result<size_t> member = zon::union_member(r, *choice, register_names());
    if (!member) return fail(member.error());
    const Register reg = static_cast<Register>(*member);
    if (!register_has_value(reg)) {
        if (Status s = zon::union_void(r, *choice); !s) return s;
        out = RegisterWrite{reg, 0};
        return {};
    }
    // `.control` alone names a member that needs a value.
    if (!choice->value) return zon::problem(r, zon::place(r, n), zon::expected(r, "union"));
    uint8_t value = 0;
    if (Status s = zon::read_value(r, *choice->value, value); !s) return s;
    out = RegisterWrite{reg, value};
    return {};
}

// The quick path: `.name` or `.{ .name = value }` as zon_read takes them, else false.
bool zon_read_text(zon::TextReader& r, RegisterWrite& out) {
    auto find = [](std::string_view name) -> std::optional<Register> {
        if (const std::optional<size_t> i = zon::name_index(register_names(), name)) return static_cast<Register>(*i);
        return std::nullopt;
    };
    std::string_view name;
    if (r.open()) {
        int64_t value = 0;
        bool more = false;
        if (!r.field_name(name) || !r.integer(0, 255, value) || !r.after_entry(more)) return false;
        if (more && !r.closes()) return false;
        const std::optional<Register> reg = find(name);
        if (!reg || !register_has_value(*reg)) return false;
        out = RegisterWrite{*reg, static_cast<uint8_t>(value)};
        return true;
    }
    if (!r.literal(name)) return false;
    const std::optional<Register> reg = find(name);
    if (!reg || register_has_value(*reg)) return false;
    out = RegisterWrite{*reg, 0};
    return true;
}

void zon_write(zon::Writer& w, const RegisterWrite& value) {
    if (!register_has_value(value.reg)) {
        zon::write_literal(w, register_name(value.reg));
        return;
    }
    zon::Container c = zon::begin_container(w, 1, zon::EntryWay::by_name);
    zon::begin_field(c, register_name(value.reg));
    zon::write_value(w, value.value);
    zon::end_container(c);
}

}
