#include "orientation_error.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;
using Quaternion = std::array<double, 4>;  // w, x, y, z

double radians(double degrees) { return degrees * kPi / 180.0; }
double degrees(double radians) { return radians * 180.0 / kPi; }

// The product applies b first, then a.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}

// For a rotation matrix the transpose is also the inverse, which is how the corrections use it.
Matrix transposed(const Matrix& a)
{
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = a[j][i];
    return m;
}

// The camera's axes (x right, y up, z forward) in the world (x east of the yaw's
// zero, y up, z toward yaw 0): turned clockwise by the roll, tilted up by the pitch,
// turned right by the yaw, as Hugin places an image.
Matrix cameraToWorld(const PtoOrientation& o)
{
    const double cy = std::cos(radians(o.yaw)), sy = std::sin(radians(o.yaw));
    const double cp = std::cos(radians(o.pitch)), sp = std::sin(radians(o.pitch));
    const double cr = std::cos(radians(o.roll)), sr = std::sin(radians(o.roll));
    const Matrix roll{{{cr, sr, 0.0}, {-sr, cr, 0.0}, {0.0, 0.0, 1.0}}};
    const Matrix pitch{{{1.0, 0.0, 0.0}, {0.0, cp, sp}, {0.0, -sp, cp}}};
    const Matrix yaw{{{cy, 0.0, sy}, {0.0, 1.0, 0.0}, {-sy, 0.0, cy}}};
    // The rightmost factor acts first, so the order is roll, pitch, yaw. With yaw 90 and pitch 0
    // the forward axis becomes (1, 0, 0), east.
    return multiply(yaw, multiply(pitch, roll));
}

// The third column is the image of the camera's z axis; roll does not change it.
Vector forward(const Matrix& m) { return {m[0][2], m[1][2], m[2][2]}; }

Vector rotated(const Matrix& m, const Vector& v)
{
    Vector r{};
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Degrees from 0 to 180. atan2 of the cross and dot products stays accurate for tiny angles, where
// acos of the dot product loses digits, and the vectors need not have unit length.
double angleBetween(const Vector& a, const Vector& b)
{
    const double cross = std::hypot(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return degrees(std::atan2(cross, dot));
}

// Each branch divides by four times the component it takes from the diagonal, chosen so that the
// divisor stays well away from zero. A half turn about y has trace -1 and goes to the third
// branch, where s = 4 and y = 1.
Quaternion quaternionOf(const Matrix& m)
{
    const double trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q{};
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q = {0.25 * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        q = {(m[2][1] - m[1][2]) / s, 0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s};
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s};
    }
    return q;
}

// Expects a unit quaternion; another length would not give a rotation.
Matrix matrixOf(const Quaternion& q)
{
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    return Matrix{{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                   {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                   {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

// The rotation nearest to all the per-image corrections: their quaternions, turned
// into one hemisphere, averaged. The corrections differ by a few degrees at most, so
// the mean is as good as the exact least-squares rotation.
Matrix overallRotation(const QVector<Matrix>& corrections)
{
    // The list must not be empty, since front() is read next; orientationError returns early when
    // there are no pairs.
    Quaternion sum{};
    Quaternion first = quaternionOf(corrections.front());
    for (const Matrix& c : corrections) {
        Quaternion q = quaternionOf(c);
        // q and -q are the same rotation, so a negative dot product with the first means the signs
        // differ; added unflipped, the two would cancel out.
        const double side = q[0] * first[0] + q[1] * first[1] + q[2] * first[2] + q[3] * first[3];
        for (int k = 0; k < 4; ++k)
            sum[k] += side < 0.0 ? -q[k] : q[k];
    }
    const double norm = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2] + sum[3] * sum[3]);
    for (double& v : sum)
        v /= norm;
    return matrixOf(sum);
}

}  // namespace

OrientationError orientationError(const QVector<PtoOrientation>& metadata, const QVector<PtoOrientation>& optimised)
{
    OrientationError e;
    const int n = std::min(metadata.size(), optimised.size());
    if (n == 0)
        return e;
    QVector<Matrix> before, after, corrections;
    for (int i = 0; i < n; ++i) {
        before.append(cameraToWorld(metadata[i]));
        after.append(cameraToWorld(optimised[i]));
        corrections.append(multiply(after.back(), transposed(before.back())));
    }
    const Matrix overall = overallRotation(corrections);
    const Quaternion q = quaternionOf(overall);
    e.overallDegrees = degrees(2.0 * std::acos(std::min(1.0, std::abs(q[0]))));
    // The yaw of the rotation, read as cameraToWorld builds one: the vertical-axis part
    // of the turn that carries the forward axis.
    e.headingDegrees = degrees(std::atan2(overall[0][2] - overall[2][0], overall[0][0] + overall[2][2]));
    const Vector up{0.0, 1.0, 0.0};
    e.tiltDegrees = angleBetween(rotated(overall, up), up);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(angleBetween(rotated(overall, forward(before[i])), forward(after[i])));
    std::sort(angles.begin(), angles.end());
    e.largestDegrees = angles.back();
    e.medianDegrees = n % 2 ? angles[n / 2] : (angles[n / 2 - 1] + angles[n / 2]) / 2.0;
    return e;
}
