#pragma once
// The game state as text, for tests that compare or look into whole records: the walk of
// game/visit.hpp written out one value a line.
#include "game/visit.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorlanth::game::testing {

// A text dump of a record: one line per value, "path = value", with paths such as
// "players[0].mode.frames"; an absent optional shows as "path = none" and a union's kind as
// "path = <kind>" before its payload.
class StateDump : public StateVisitor<StateDump> {
public:
    template <class T>
    void leaf(std::string_view name, T value) {
        if constexpr (std::is_same_v<T, bool>) line(name, value ? "true" : "false");
        else if constexpr (std::is_enum_v<T>) line(name, std::to_string(static_cast<int64_t>(value)));
        else if constexpr (std::is_signed_v<T>) line(name, std::to_string(static_cast<int64_t>(value)));
        else line(name, std::to_string(static_cast<uint64_t>(value)));
    }
    void begin_record(std::string_view name) { push(name); }
    void end_record() { pop(); }
    void begin_list(std::string_view name, size_t) {
        push(name);
        list_base_.push_back(prefix_.size());
    }
    void begin_item(size_t index) {
        prefix_.resize(list_base_.back());
        prefix_ += '[' + std::to_string(index) + ']';
    }
    void end_list() {
        list_base_.pop_back();
        pop();
    }
    void begin_optional(std::string_view name, bool present) {
        if (!present) line(name, "none");
        push(name);
    }
    void end_optional() { pop(); }
    void begin_union(std::string_view name, size_t kind) {
        line(name, std::to_string(kind));
        push(name);
    }
    void end_union() { pop(); }

    const std::string& text() const { return text_; }

private:
    std::string path(std::string_view name) const {
        if (name.empty()) return prefix_;
        return prefix_.empty() ? std::string(name) : prefix_ + '.' + std::string(name);
    }
    void line(std::string_view name, std::string_view value) {
        text_ += path(name);
        text_ += " = ";
        text_ += value;
        text_ += '\n';
    }
    void push(std::string_view name) {
        stack_.push_back(prefix_.size());
        prefix_ = path(name);
    }
    void pop() {
        prefix_.resize(stack_.back());
        stack_.pop_back();
    }

    std::string text_;
    std::string prefix_;
    std::vector<size_t> stack_;
    std::vector<size_t> list_base_;
};

// The dump of a record.
template <class T>
std::string dump_state(const T& record) {
    StateDump dump;
    dump.field("", record);
    return dump.text();
}

}
