// Euler angles of the left-handed, Y-up frame: Quat::euler applies Z, then X,
// then Y; eulerAngles reads them back, each wrapped into [0, 360).
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace eng {
namespace {

void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Plain rotation matrices about one axis, written out independently of Quat.
Vec3 rotX(Vec3 v, float deg) {
    float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}
Vec3 rotY(Vec3 v, float deg) {
    float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}
Vec3 rotZ(Vec3 v, float deg) {
    float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

// How far apart two rotations are, in degrees: the largest angle between the
// images of the three axes. Unlike an acos of the quaternion dot product it
// stays precise for tiny differences.
float rotationError(const Quat& a, const Quat& b) {
    float worst = 0;
    for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
        Vec3 p = a * v, q = b * v;
        worst = std::fmax(worst, std::atan2(cross(p, q).length(), dot(p, q)) * kRad2Deg);
    }
    return worst;
}

// Difference of two angles in degrees, modulo 360 (0..180).
float angleDiff(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}

bool inRange(Vec3 e) {
    auto ok = [](float a) { return a >= 0.0f && a < 360.0f; };
    return ok(e.x) && ok(e.y) && ok(e.z) && (e.x <= 90.0f || e.x >= 270.0f);
}

TEST(QuatEuler, SingleAxisTurnsFollowTheLeftHandedConvention) {
    const Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    expectNear(Quat::euler(0, 90, 0) * forward, right, 1e-6f);
    expectNear(Quat::euler(90, 0, 0) * up, forward, 1e-6f);
    expectNear(Quat::euler(0, 0, 90) * right, up, 1e-6f);
    expectNear(Quat::angleAxis(90, up) * forward, right, 1e-6f);
}

TEST(QuatEuler, AppliesZThenXThenY) {
    const Vec3 angles[] = {{30, 45, 60}, {90, 10, 20}, {-50, 170, 300}, {270, 90, 45}, {12, -33, 189}};
    const Vec3 vectors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -1.2f, 2.5f}};
    for (Vec3 e : angles) {
        Quat q = Quat::euler(e);
        for (Vec3 v : vectors) {
            Vec3 expected = rotY(rotX(rotZ(v, e.z), e.x), e.y);
            expectNear(q * v, expected, 1e-5f);
        }
        // Other orders give other rotations for these angles.
        Vec3 v{0.3f, -1.2f, 2.5f};
        EXPECT_GT(distance(q * v, rotZ(rotX(rotY(v, e.y), e.x), e.z)), 1e-2f);
    }
}

TEST(QuatEuler, TableRoundTrips) {
    struct Case {
        Vec3 in;
        Vec3 out;  // the triple eulerAngles gives back
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, -45, -60}, {330, 315, 300}},  // negatives wrap
        {{360, 720, -360}, {0, 0, 0}},       // full turns vanish
        {{10, 359.5f, 0.5f}, {10, 359.5f, 0.5f}},
        {{300, 200, 100}, {300, 200, 100}},
        {{89, 20, 30}, {89, 20, 30}},  // close to, but not at, the pole
        {{271, 20, 30}, {271, 20, 30}},
        {{100, 0, 0}, {80, 180, 180}},  // x beyond 90 comes back mirrored
        {{180, 0, 0}, {0, 180, 180}},
        // Gimbal: z folds into y. At x = 90, R = Ry(y) Rx(90) Rz(z) = Ry(y - z) Rx(90).
        {{90, 0, 0}, {90, 0, 0}},
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 40}, {90, 350, 0}},
        {{270, 0, 0}, {270, 0, 0}},
        {{270, 30, 40}, {270, 70, 0}},  // at x = 270 (-90) it is y + z
        {{-90, 100, 0}, {270, 100, 0}},
    };
    for (const Case& c : cases) {
        Quat q = Quat::euler(c.in);
        Vec3 e = q.eulerAngles();
        SCOPED_TRACE(::testing::Message() << "in " << c.in.x << " " << c.in.y << " " << c.in.z << " got " << e.x << " "
                                          << e.y << " " << e.z);
        EXPECT_TRUE(inRange(e));
        EXPECT_LT(angleDiff(e.x, c.out.x), 0.01f);
        EXPECT_LT(angleDiff(e.y, c.out.y), 0.01f);
        EXPECT_LT(angleDiff(e.z, c.out.z), 0.01f);
        EXPECT_LT(rotationError(Quat::euler(e), q), 0.01f);
    }
}

// Distance of an x angle from the pole at 90 or 270 degrees.
float fromPole(float x) {
    float w = wrapDegrees(x);
    return std::fmin(angleDiff(w, 90), angleDiff(w, 270));
}

TEST(QuatEuler, RandomAnglesGiveTheSameRotationBack) {
    std::mt19937 rng(12345u);
    std::uniform_real_distribution<float> any(-720.0f, 720.0f);
    std::uniform_real_distribution<float> nearPole(-1.0f, 1.0f);
    float worstAway = 0, worstNear = 0;
    for (int i = 0; i < 40000; ++i) {
        Vec3 in{any(rng), any(rng), any(rng)};
        if (i % 4 == 1) in.x = 90 + nearPole(rng) * nearPole(rng);  // crowd the gimbal cases
        if (i % 4 == 2) in.x = 270 + nearPole(rng) * nearPole(rng);
        Quat q = Quat::euler(in);
        Vec3 e = q.eulerAngles();
        ASSERT_TRUE(inRange(e)) << in.x << " " << in.y << " " << in.z << " -> " << e.x << " " << e.y << " " << e.z;
        float err = rotationError(Quat::euler(e), q);
        // Within a degree of the pole, y and z come from tiny matrix entries
        // and float precision allows a few tenths of a degree.
        bool near = fromPole(in.x) < 1.0f;
        float& worst = near ? worstNear : worstAway;
        worst = std::fmax(worst, err);
        ASSERT_LT(err, near ? 0.5f : 0.005f)
            << in.x << " " << in.y << " " << in.z << " -> " << e.x << " " << e.y << " " << e.z;
    }
    RecordProperty("worst_degrees_away_from_pole", std::to_string(worstAway));
    RecordProperty("worst_degrees_near_pole", std::to_string(worstNear));
}

TEST(QuatEuler, RandomUnitQuaternionsRoundTrip) {
    std::mt19937 rng(777u);
    std::normal_distribution<float> n(0.0f, 1.0f);
    for (int i = 0; i < 20000; ++i) {
        Quat q = Quat(n(rng), n(rng), n(rng), n(rng)).normalized();
        Vec3 e = q.eulerAngles();
        ASSERT_TRUE(inRange(e));
        ASSERT_LT(rotationError(Quat::euler(e), q), fromPole(e.x) < 1.0f ? 0.5f : 0.005f)
            << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}

TEST(QuatEuler, UpAxisInTheBodyFrameDependsOnlyOnXAndZ) {
    // World up seen from the turned body: (cos x sin z, cos x cos z, -sin x).
    const Vec3 angles[] = {{0, 0, 0}, {20, 70, 30}, {20, 250, 30}, {330, 10, 200}, {90, 40, 0}, {270, 0, 0}};
    for (Vec3 e : angles) {
        Quat q = Quat::euler(e);
        Vec3 r = q.eulerAngles();
        float cx = std::cos(r.x * kDeg2Rad), sx = std::sin(r.x * kDeg2Rad);
        float cz = std::cos(r.z * kDeg2Rad), sz = std::sin(r.z * kDeg2Rad);
        expectNear(q.inverse() * Vec3::up(), {cx * sz, cx * cz, -sx}, 1e-4f);
    }
}

TEST(WrapDegrees, IntoHalfOpenRange) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0, 0},    {360, 0},         {-360, 0},  {720, 0},   {-90, 270},
                          {450, 90}, {359.5f, 359.5f}, {-0.0f, 0}, {-1e-6f, 0}};
    for (const Case& c : cases) {
        float w = wrapDegrees(c.in);
        EXPECT_GE(w, 0.0f) << c.in;
        EXPECT_LT(w, 360.0f) << c.in;
        EXPECT_LT(angleDiff(w, c.out), 1e-3f) << c.in;
    }
}

TEST(QuatAngleBetween, IgnoresTheSignOfTheQuaternion) {
    Quat q = Quat::euler(10, 20, 30);
    Quat neg{-q.x, -q.y, -q.z, -q.w};
    EXPECT_NEAR(angleBetween(q, neg), 0.0f, 0.05f);
    EXPECT_NEAR(angleBetween(Quat::identity(), Quat::angleAxis(90, {0, 1, 0})), 90.0f, 1e-3f);
    EXPECT_NEAR(angleBetween(Quat::identity(), Quat::angleAxis(180, {1, 0, 0})), 180.0f, 1e-3f);
}

}  // namespace
}  // namespace eng

// One reader for the skins' "#RRGGBB[AA]" and the rich texts' <color=#..>:
// it took "1g" for 1/255 in one place and refused it in the other.
TEST(HexColor, ReadsSixOrEightHexDigitsAndRefusesAnythingElse) {
    using eng::Color;
    using eng::parseHexColor;
    struct Case {
        const char* text;
        bool ok;
        Color color;
    };
    const Case cases[] = {
        {"ff8000", true, {1, 128 / 255.0f, 0, 1}},
        {"FF800040", true, {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {"00000000", true, {0, 0, 0, 0}},
        {"1g2233", false, {}},
        {"12 233", false, {}},
        {"ff80", false, {}},
        {"ff80001", false, {}},
        {"", false, {}},
        {"+f8000", false, {}},
    };
    for (const Case& c : cases) {
        Color out{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(parseHexColor(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.color : Color(0.5f, 0.5f, 0.5f, 0.5f)) << c.text;
    }
}
