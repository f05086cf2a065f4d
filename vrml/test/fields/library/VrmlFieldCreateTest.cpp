// VrmlField::create for every type code, node fields included (needs the whole library).
#include "vrml/VrmlField.h"

#include <gtest/gtest.h>

namespace {

TEST(VrmlFieldCreate, EveryTypeCode) {
    // The accepted codes are 1 to 11 and 130 to 139, except 132. Every other code, 132 included,
    // must give null.
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 130, 131, 133, 134, 135, 136, 137, 138, 139};
    for (int code : codes) {
        const auto field = VrmlField::create(code);
        ASSERT_TRUE(field) << code;
        EXPECT_EQ(field->fieldType(), code);
        EXPECT_STREQ(field->fieldTypeName(), VrmlField::getTypeName(code));
        // Node-valued types are among the codes, and none holds a node when first created.
        EXPECT_FALSE(field->hasChildren()) << "a new field holds no nodes";
        const auto copy = field->clone();
        ASSERT_TRUE(copy);
        // A clone of a default field must compare equal for every type.
        EXPECT_TRUE(copy->equals(*field)) << VrmlField::getTypeName(code);
    }
    for (int unknown : {0, -1, 12, 128, 132, 140, 255}) EXPECT_EQ(VrmlField::create(unknown), nullptr) << unknown;
}

}  // namespace
