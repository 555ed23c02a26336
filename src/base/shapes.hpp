#pragma once
// Value shapes shared by several file records: a point, a rectangle and an exact ratio.
#include <cstdint>

namespace vorlanth {

// A position or an offset in whole pixels.
struct Point {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const Point&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Point& r) {
    v.required("x", r.x);
    v.required("y", r.y);
}

// A rectangle relative to a figure's position, in whole pixels.
struct Box {
    int64_t x = 0;
    int64_t y = 0;
    int64_t w = 0;
    int64_t h = 0;
    bool operator==(const Box&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Box& r) {
    v.required("x", r.x);
    v.required("y", r.y);
    v.required("w", r.w);
    v.required("h", r.h);
}

// An exact ratio n / d, written as the tuple .{ n, d }. Each use turns it into 16.16
// fixed point; the parameter checker makes sure that comes out exact.
struct Fraction {
    static constexpr bool zon_tuple = true;
    int64_t n = 0;
    int64_t d = 1;
    bool operator==(const Fraction&) const = default;
};
template <class V>
constexpr void zon_fields(V& v, Fraction& r) {
    v.required("n", r.n);
    v.required("d", r.d);
}

}
