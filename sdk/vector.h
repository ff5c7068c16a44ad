// The engine's three-float vector. Every operation rounds its result to
// single precision, which is why the build uses SSE arithmetic: x87 code
// would keep extra bits in registers and give different last digits.
#pragma once

#include <cmath>

typedef float vec_t;

class Vector {
public:
    vec_t x = 0.0f, y = 0.0f, z = 0.0f;

    Vector() = default;
    Vector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    explicit Vector(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    Vector operator+(const Vector& o) const { return Vector(x + o.x, y + o.y, z + o.z); }
    Vector operator-(const Vector& o) const { return Vector(x - o.x, y - o.y, z - o.z); }
    Vector operator*(float s) const { return Vector(x * s, y * s, z * s); }
    bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector& o) const { return !(*this == o); }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }

    // A zero vector has no direction; it normalises to straight up.
    Vector Normalize() const {
        float len = Length();
        if (len == 0.0f)
            return Vector(0.0f, 0.0f, 1.0f);
        float inv = 1.0f / len;
        return Vector(x * inv, y * inv, z * inv);
    }

    operator float*() { return &x; }
    operator const float*() const { return &x; }
};

typedef Vector vec3_t;

static_assert(sizeof(Vector) == 12, "Vector is three floats");
