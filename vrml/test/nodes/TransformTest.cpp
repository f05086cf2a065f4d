// Matrix4x4 and Transform matrices: composition, inverse, viewing matrix, accumulated transforms
// and the matrix rebuilt after a change.
#include "NodeTestWorld.h"

#include "vrml/Matrix4x4.h"
#include "vrml/VrmlNodeTransform.h"
#include "vrml/ScenePaths.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlScene.h"
#include "vrml/fields.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrml::test;

namespace {

// Applies m to the point and checks each coordinate within 1e-5; the streamed index names the
// coordinate that differs.
void expectPoint(const Matrix4x4& m, std::array<float, 3> in, std::array<float, 3> want) {
    float out[3];
    m.transformPoint(in.data(), out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], want[i], 1e-5) << i;
}

TEST(Matrix4x4, RotationTranslationAndInverse) {
    Matrix4x4 r, t;
    const float z[3] = {0, 0, 2};   // axis need not be unit length
    r.setToRotation(z, float(M_PI / 2));
    const float move[3] = {1, 2, 3};
    t.setToTranslation(move);
    // t * r applies r first: (1,0,0) turned a quarter turn about z becomes (0,1,0), then moved by
    // (1,2,3) it becomes (1,3,3).
    const Matrix4x4 m = t * r;
    expectPoint(m, {1, 0, 0}, {1, 3, 3});
    Matrix4x4 inv;
    ASSERT_TRUE(m.inverse(inv));
    // The inverse composed with m returns any point unchanged.
    expectPoint(inv * m, {4, 5, 6}, {4, 5, 6});
    Matrix4x4 singular;
    const float zero[3] = {0, 0, 0};
    // A zero scale collapses every point to the origin, so no inverse exists and inverse() reports
    // false.
    singular.setToScale(zero);
    EXPECT_FALSE(singular.inverse(inv));
}

TEST(Matrix4x4, ViewingMatrixAndRotationReadBack) {
    Matrix4x4 v;
    const float pos[3] = {0, 0, 10}, dir[3] = {0, 0, -1}, up[3] = {0, 1, 0};
    // The eye sits at (0,0,10) looking down -z. The world origin lies 10 ahead of it at (0,0,-10),
    // and (0,1,10), one unit above the eye, maps to (0,1,0).
    v.setToViewing(pos, dir, up);
    expectPoint(v, {0, 0, 0}, {0, 0, -10});
    expectPoint(v, {0, 1, 10}, {0, 1, 0});
    Matrix4x4 r;
    const float axis[3] = {1, 1, 0};
    r.setToRotation(axis, 1.0f);
    float aa[4];
    // The axis (1,1,0) comes back normalised to about (0.707,0.707,0), with the angle in aa[3].
    r.getRotation(aa);
    EXPECT_NEAR(aa[0], std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(aa[1], std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(aa[3], 1.0f, 1e-5);
}

TEST(TransformNode, MatrixFollowsFieldsAndNesting) {
    auto scene = openWorld(R"(
DEF OUTER Transform { translation 10 0 0 scale 2 2 2
  children DEF INNER Transform { rotation 0 0 1 1.5707963 center 1 0 0
    children DEF VP Viewpoint { } } }
)");
    auto* outer = nodeOf(*scene, "OUTER").toTransform();
    auto* inner = nodeOf(*scene, "INNER").toTransform();
    ASSERT_TRUE(outer && inner);
    // About the center (1 0 0): the point 2 0 0 turns to 1 1 0.
    expectPoint(inner->transform(), {2, 0, 0}, {1, 1, 0});
    // OUTER then scales INNER's result (1,1,0) by 2 to (2,2,0) and moves it by 10 along x to
    // (12,2,0).
    expectPoint(vrml::accumulatedTransform(*inner), {2, 0, 0}, {12, 2, 0});
    nodeOf(*scene, "OUTER").eventIn(1.0, "set_translation", VrmlSFVec3f(0, 0, 0));
    // The event rebuilds OUTER's matrix, so only the scale remains: (1,1,0) becomes (2,2,0).
    expectPoint(vrml::accumulatedTransform(*inner), {2, 0, 0}, {2, 2, 0});
    // Undoing OUTER's scale of 2 halves (2,2,0) to (1,1,0).
    expectPoint(outer->inverseTransform(), {2, 2, 0}, {1, 1, 0});
    auto* vp = nodeOf(*scene, "VP").toViewpoint();
    ASSERT_NE(vp, nullptr);
    // The nearest enclosing Transform answers as both the parent transform and the parent group.
    EXPECT_EQ(vp->getParentTransform(), inner);
    EXPECT_EQ(vp->getParentGroup(), inner);
    expectPoint(vrml::accumulatedTransform(*vp), {2, 0, 0}, {2, 2, 0});
}

// A viewpoint USE'd under two Transforms lies in two places; the first in file order answers for
// its parent, and every path has its own placement.
TEST(TransformNode, SharedNodeHasEveryPath) {
    auto scene = openWorld(R"(
DEF LEFT Transform { translation -5 0 0 children DEF VP Viewpoint { } }
Group { children DEF RIGHT Transform { translation 5 0 0 children [ USE VP USE VP ] } }
)");
    VrmlNode& vp = nodeOf(*scene, "VP");
    // One matrix per path from the root, in file order: one path under LEFT and two under RIGHT,
    // which holds VP twice.
    const std::vector<Matrix4x4> placements = vrml::accumulatedTransforms(vp);
    ASSERT_EQ(placements.size(), 3u);
    expectPoint(placements[0], {0, 0, 0}, {-5, 0, 0});
    expectPoint(placements[1], {0, 0, 0}, {5, 0, 0});
    expectPoint(placements[2], {0, 0, 0}, {5, 0, 0});
    // Each parent is listed once, so RIGHT appears once even though it holds VP twice.
    const std::vector<VrmlNode*> parents = vrml::parentsOf(*scene->getRoot(), vp);
    ASSERT_EQ(parents.size(), 2u);
    EXPECT_EQ(parents[0]->name(), "LEFT");
    EXPECT_EQ(parents[1]->name(), "RIGHT");
    EXPECT_EQ(vp.toViewpoint()->getParentTransform(), nodeOf(*scene, "LEFT").toTransform());
    // Paths through a chain shared at every level grow as 2^depth: the listing stops at its limit.
    std::string text = "DEF L0 Transform { }\n";
    // Each L_i holds L_{i-1} twice, so L0 is reached by 2^12 = 4096 paths.
    for (int i = 1; i <= 12; ++i)
        text += "DEF L" + std::to_string(i) + " Group { children [ USE L" + std::to_string(i - 1) + " USE L" +
                std::to_string(i - 1) + " ] }\n";
    auto deep = openWorld(text);
    // Without a limit the listing is cut at kMaxNodePaths; the explicit limit of 5 cuts it at 5.
    EXPECT_EQ(vrml::pathsTo(*deep->getRoot(), nodeOf(*deep, "L0")).size(), vrml::kMaxNodePaths);
    EXPECT_EQ(vrml::pathsTo(*deep->getRoot(), nodeOf(*deep, "L0"), 5).size(), 5u);
}

}  // namespace
