#include "kiln/engine/math/Quaternion.h"

#include "kiln/engine/math/MathFormat.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

namespace {

// The heavy conversions run in double: inputs are float, so the extra
// precision keeps round trips (Euler -> quaternion -> Euler) tight.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kFullTurn = 360.0;
// Below this cos(pitch) y and z turn about (almost) the same axis and cannot
// be told apart; float input noise sits near 1e-7.
constexpr double kGimbalCos = 1e-5;
// Squared length under which a quaternion or direction counts as zero.
constexpr double kZeroSqr = 1e-20;
// Above this dot product Slerp's sine ratio loses precision; lerp instead.
constexpr double kSlerpLinearDot = 0.9995;
// 1 + cos(angle) below this means the directions are opposite.
constexpr double kOppositeDot = 1e-7;

struct DQuat {
    double x, y, z, w;

    static DQuat From(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
    Quaternion ToFloat() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
    }
    double SqrNorm() const { return x * x + y * y + z * z + w * w; }
    DQuat Normalized() const {
        const double sqr = SqrNorm();
        if (!(sqr > kZeroSqr) || !std::isfinite(sqr))
            return {0.0, 0.0, 0.0, 1.0};
        const double inv = 1.0 / std::sqrt(sqr);
        return {x * inv, y * inv, z * inv, w * inv};
    }
    DQuat Conjugate() const { return {-x, -y, -z, w}; }
    friend DQuat operator*(const DQuat& a, const DQuat& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
};

struct DVec {
    double x, y, z;

    static DVec From(const Vector3& v) { return {v.x, v.y, v.z}; }
    double SqrNorm() const { return x * x + y * y + z * z; }
    DVec Normalized() const {
        const double sqr = SqrNorm();
        if (!(sqr > kZeroSqr) || !std::isfinite(sqr))
            return {0.0, 0.0, 0.0};
        const double inv = 1.0 / std::sqrt(sqr);
        return {x * inv, y * inv, z * inv};
    }
    bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    friend DVec operator-(const DVec& a, const DVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend DVec operator*(const DVec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
};

double Dot(const DVec& a, const DVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
DVec Cross(const DVec& a, const DVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Half-angle sine/cosine of an angle in degrees, reduced first so large angles keep their precision.
void HalfAngle(float degrees, double& sine, double& cosine) {
    const double half = std::fmod(static_cast<double>(degrees), kFullTurn) * kDegToRad * 0.5;
    sine = std::sin(half);
    cosine = std::cos(half);
}

DQuat AxisRotation(const DVec& unitAxis, double radians) {
    const double s = std::sin(radians * 0.5);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(radians * 0.5)};
}

// Radians to degrees in [0, 360), without -0.
float WrapDegrees(double radians) {
    double degrees = std::fmod(radians * kRadToDeg, kFullTurn);
    if (degrees < 0.0)
        degrees += kFullTurn;
    float result = static_cast<float>(degrees);
    if (result >= static_cast<float>(kFullTurn))
        result = 0.0f;
    return result + 0.0f;
}

DQuat FromAxesDouble(const DVec& r, const DVec& u, const DVec& f) {
    // Matrix with columns r, u, f; pick the largest diagonal term to stay well conditioned.
    const double m00 = r.x, m01 = u.x, m02 = f.x;
    const double m10 = r.y, m11 = u.y, m12 = f.y;
    const double m20 = r.z, m21 = u.z, m22 = f.z;
    const double trace = m00 + m11 + m22;
    DQuat q;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

DQuat FromToDouble(const DVec& fromDirection, const DVec& toDirection) {
    const DVec from = fromDirection.Normalized();
    const DVec to = toDirection.Normalized();
    if (from.IsZero() || to.IsZero())
        return {0.0, 0.0, 0.0, 1.0};
    const double cosine = Dot(from, to);
    if (1.0 + cosine < kOppositeDot) {
        // Any perpendicular axis works; prefer the one nearest world up so turning around keeps up.
        DVec axis = (DVec{0.0, 1.0, 0.0} - from * from.y).Normalized();
        if (axis.IsZero())
            axis = (DVec{1.0, 0.0, 0.0} - from * from.x).Normalized();
        return {axis.x, axis.y, axis.z, 0.0};
    }
    const DVec c = Cross(from, to);
    return DQuat{c.x, c.y, c.z, 1.0 + cosine}.Normalized();
}

} // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    double sx, cx, sy, cy, sz, cz;
    HalfAngle(xDegrees, sx, cx);
    HalfAngle(yDegrees, sy, cy);
    HalfAngle(zDegrees, sz, cz);
    // Expanded product qy * qx * qz.
    return DQuat{cy * sx * cz + sy * cx * sz,
                 sy * cx * cz - cy * sx * sz,
                 cy * cx * sz - sy * sx * cz,
                 cy * cx * cz + sy * sx * sz}
        .ToFloat();
}

Vector3 Quaternion::eulerAngles() const {
    const DQuat q = DQuat::From(*this).Normalized();
    // Rotation matrix terms of R = Ry * Rx * Rz.
    const double m12 = 2.0 * (q.y * q.z - q.w * q.x);  // -sin(x)
    const double m02 = 2.0 * (q.x * q.z + q.w * q.y);  //  cos(x) sin(y)
    const double m22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y); // cos(x) cos(y)
    const double sinX = std::clamp(-m12, -1.0, 1.0);
    const double cosX = std::hypot(m02, m22);
    const double pitch = std::atan2(sinX, cosX);
    double yaw;
    if (cosX > kGimbalCos) {
        yaw = std::atan2(m02, m22);
    } else {
        // Pitch +-90: only y -+ z is defined; give it all to y.
        const double m00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
        const double m01 = 2.0 * (q.x * q.y - q.w * q.z);
        yaw = std::atan2(sinX > 0.0 ? m01 : -m01, m00);
    }
    // Whatever y and x are, the roll left over is the z turn; this keeps the
    // reconstructed rotation accurate even where yaw is poorly conditioned.
    const DQuat yx = AxisRotation({0.0, 1.0, 0.0}, yaw) * AxisRotation({1.0, 0.0, 0.0}, pitch);
    const DQuat rest = yx.Conjugate() * q;
    const double roll = 2.0 * std::atan2(rest.z, rest.w);
    return {WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll)};
}

Quaternion Quaternion::normalized() const { return DQuat::From(*this).Normalized().ToFloat(); }

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    DQuat q = DQuat::From(*this).Normalized();
    if (q.w < 0.0)
        q = {-q.x, -q.y, -q.z, -q.w}; // report the short way round, angle in [0, 180]
    const double sine = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    angle = static_cast<float>(2.0 * std::atan2(sine, q.w) * kRadToDeg);
    if (sine < 1e-12) {
        axis = Vector3::right();
        return;
    }
    axis = {static_cast<float>(q.x / sine), static_cast<float>(q.y / sine), static_cast<float>(q.z / sine)};
}

std::string Quaternion::ToString(int decimals) const {
    const float values[] = {x, y, z, w};
    return MathFormat::Tuple(values, 4, decimals);
}

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
    const DVec unit = DVec::From(axis).Normalized();
    if (unit.IsZero())
        return identity();
    double s, c;
    HalfAngle(angleDegrees, s, c);
    return DQuat{unit.x * s, unit.y * s, unit.z * s, c}.ToFloat();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    const DVec f = DVec::From(forward).Normalized();
    if (f.IsZero())
        return identity();
    const DVec r = Cross(DVec::From(upwards), f).Normalized();
    if (r.IsZero())
        return FromToDouble({0.0, 0.0, 1.0}, f).ToFloat();
    const DVec u = Cross(f, r);
    return FromAxesDouble(r, u, f).ToFloat();
}

Quaternion Quaternion::FromToRotation(const Vector3& fromDirection, const Vector3& toDirection) {
    return FromToDouble(DVec::From(fromDirection), DVec::From(toDirection)).ToFloat();
}

Quaternion Quaternion::FromAxes(const Vector3& right, const Vector3& up, const Vector3& forward) {
    return FromAxesDouble(DVec::From(right), DVec::From(up), DVec::From(forward)).ToFloat();
}

Quaternion Quaternion::Inverse(const Quaternion& rotation) {
    const DQuat q = DQuat::From(rotation);
    const double sqr = q.SqrNorm();
    if (!(sqr > kZeroSqr))
        return Quaternion(-rotation.x, -rotation.y, -rotation.z, rotation.w); // nothing sane to divide by
    const DQuat c = q.Conjugate();
    return DQuat{c.x / sqr, c.y / sqr, c.z / sqr, c.w / sqr}.ToFloat();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Angle of the relative rotation; atan2 stays precise for small angles where acos(dot) does not.
    const DQuat r = DQuat::From(a).Conjugate() * DQuat::From(b);
    const double vector = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return static_cast<float>(2.0 * std::atan2(vector, std::fabs(r.w)) * kRadToDeg);
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const DQuat qa = DQuat::From(a).Normalized();
    DQuat qb = DQuat::From(b).Normalized();
    double cosine = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    if (cosine < 0.0) {
        cosine = -cosine;
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    }
    double wa, wb;
    if (cosine > kSlerpLinearDot) {
        wa = 1.0 - t;
        wb = t;
    } else {
        const double theta = std::acos(std::min(cosine, 1.0));
        const double sine = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / sine;
        wb = std::sin(t * theta) / sine;
    }
    return DQuat{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb}
        .Normalized()
        .ToFloat();
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const DQuat qa = DQuat::From(a);
    DQuat qb = DQuat::From(b);
    if (qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w < 0.0)
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    const double wa = 1.0 - t;
    return DQuat{qa.x * wa + qb.x * t, qa.y * wa + qb.y * t, qa.z * wa + qb.z * t, qa.w * wa + qb.w * t}
        .Normalized()
        .ToFloat();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

} // namespace KilnEngine
