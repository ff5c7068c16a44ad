#include "vector_math.h"

#include <cmath>

namespace host {

void AngleVectors(const float* angles, float* forward, float* right, float* up) {
    // The engine keeps every step in floats: the angle in radians, and each
    // sine and cosine, are rounded to single precision before use. They are
    // computed in double: the float functions of glibc and of MinGW differ
    // in the last bit, their double ones agree once rounded to float, and
    // the Linux and Windows hosts must give the plug-in the same vectors.
    const double kDegToRad = 3.14159265358979323846 * 2.0 / 360.0;
    double angle = static_cast<float>(angles[1] * kDegToRad);
    float sy = static_cast<float>(std::sin(angle));
    float cy = static_cast<float>(std::cos(angle));
    angle = static_cast<float>(angles[0] * kDegToRad);
    float sp = static_cast<float>(std::sin(angle));
    float cp = static_cast<float>(std::cos(angle));
    angle = static_cast<float>(angles[2] * kDegToRad);
    float sr = static_cast<float>(std::sin(angle));
    float cr = static_cast<float>(std::cos(angle));

    if (forward) {
        forward[0] = cp * cy;
        forward[1] = cp * sy;
        forward[2] = -sp;
    }
    if (right) {
        right[0] = -1.0f * sr * sp * cy + -1.0f * cr * -sy;
        right[1] = -1.0f * sr * sp * sy + -1.0f * cr * cy;
        right[2] = -1.0f * sr * cp;
    }
    if (up) {
        up[0] = cr * sp * cy + -sr * -sy;
        up[1] = cr * sp * sy + -sr * cy;
        up[2] = cr * cp;
    }
}

}  // namespace host
