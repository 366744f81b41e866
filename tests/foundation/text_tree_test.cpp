/*
 * Tests the text formatters and TextTree. A table of values and labels checks each formatter's
 * exact output. Other tests check how SetString and SetChild grow, replace and hand back entries.
 * With a TestNode as owner, the last tests check a collapsed tree's header, which carries the
 * owner's disk size, and how expansion replaces the child in its own slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/foundation/bounding_sphere.h"
#include "engine/foundation/color_rgb.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "tests/foundation/test_node.h"

using namespace zel;
using zel_test::TestNode;

namespace {
// A null text is mapped to "(null)" so that a missing result fails the comparison instead of
// building a std::string from null.
std::string Str(const OwnedText& t) { return t ? t.get() : "(null)"; }
}  // namespace

TEST(TextFormat, ValuesAndLabels) {
  struct Case {
    OwnedText text;
    const char* expected;
  };
  const char* const names[] = {"CLAMP", "WRAP", "CYCLE"};
  Quaternion q;
  q.W = 1.0f;
  q.X = 0.5f;
  q.Y = -0.25f;
  q.Z = 0.0f;
  Vector2f v2;
  v2.X = 1.0f;
  v2.Y = -2.0f;
  Vector3f v3;
  v3.X = 1.0f;
  v3.Y = 2.0f;
  v3.Z = std::numeric_limits<float>::infinity();
  // Floats print with six decimals and quaternions with three. FormatFloatValue is expected to
  // print INFINITY for the largest float and -INFINITY for NaN. FormatIndexedString falls back to
  // the number when the index is outside 0..2.
  Case cases[] = {
      {FormatHeader("ZelNode", "Box"), "ZelNode <Box>"},
      {FormatHeader("ZelNode", nullptr), "ZelNode"},
      {CopyText("Controllers"), "Controllers"},
      {FormatInt(-3, "count ="), "count = -3"},
      {FormatUInt(3u, "refs ="), "refs = 3"},
      {FormatByte(200, "flag ="), "flag = 200"},
      {FormatBool(true, "visible ="), "visible = true"},
      {FormatBool(false, "visible ="), "visible = false"},
      {FormatPointer(static_cast<uint32_t>(0x12F4A0), "ID   ="), "ID   = 0012F4A0"},
      {FormatFloat("phase =", 1.5f), "phase = 1.500000"},
      {FormatFloatValue(3.4028235e38f), "INFINITY"},
      {FormatFloatValue(-3.4028235e38f), "-INFINITY"},
      {FormatFloatValue(std::nanf("")), "-INFINITY"},
      {FormatFloatValue(1.5f), "1.500000"},
      {FormatVector2(v2, "uv ="), "uv = (x: 1.000000, y: -2.000000)"},
      {FormatVector3(v3, "p ="), "p = (x: 1.000000, y: 2.000000, z: INFINITY)"},
      {FormatSphere(Sphere(Vector3f(1, 2, 3), 4), "bound ="),
       "bound = (x: 1.000000, y: 2.000000, z: 3.000000, r: 4.000000)"},
      {FormatColor(ColorRGB(1.0f, 0.5f, 0.0f), "color ="),
       "color = (r: 1.000000, g: 0.500000, b: 0.000000)"},
      {FormatQuaternion(q, "rot ="), "rot = (w: 1.000, x: 0.500, y: -0.250, z: 0.000)"},
      {FormatIndexedString(1, names, 3, "repeat ="), "repeat = WRAP"},
      {FormatIndexedString(7, names, 3, "repeat ="), "repeat = 7"},
      {FormatIndexedString(-1, names, 3, "repeat ="), "repeat = -1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(c.text), c.expected);
}

TEST(TextFormat, PointerIsFixedWidthUpperCaseHex) {
  // A pointer prints as 16 zero-padded upper-case hex digits, while the uint32 overload above
  // prints 8.
  OwnedText text = FormatPointer(reinterpret_cast<const void*>(uintptr_t{0xABCDEF}), "this =");
  EXPECT_EQ(Str(text), "this = 0000000000ABCDEF");
}

TEST(TextFormat, LongTextsAreNotCut) {
  std::string name(5000, 'n');
  OwnedText text = FormatHeader("ZelNode", name.c_str());
  // "ZelNode" is 7 characters, " <" is 2, the name is 5000 and ">" is 1, which makes 5010.
  EXPECT_EQ(Str(text).size(), 7 + 2 + 5000 + 1);
}

TEST(TextTree, SetStringGrowsAndHandsBackThePrevious) {
  TextTree tree(2, 0, 0, 0);
  // Setting an empty slot returns null. Replacing a text returns the previous one, which the
  // caller then owns.
  EXPECT_EQ(tree.SetString(1, CopyText("one")), nullptr);
  OwnedText previous = tree.SetString(1, CopyText("uno"));
  EXPECT_EQ(Str(previous), "one");
  // Index 5 in a tree of 2 grows it to 6 entries. The new middle entries are null, and reads
  // outside the range give null.
  tree.SetString(5, CopyText("five"));
  EXPECT_EQ(tree.GetStringCount(), 6);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(tree.GetString(i), nullptr);
  EXPECT_STREQ(tree.GetString(5), "five");
  EXPECT_EQ(tree.GetString(6), nullptr);
  EXPECT_EQ(tree.GetString(-1), nullptr);

  TextTree grows(1, 4, 0, 0);
  // With 4 as the second constructor argument, index 3 leaves seven slots, more than the four that
  // index needs.
  grows.SetString(3, CopyText("x"));
  EXPECT_EQ(grows.GetStringCount(), 7);
}

TEST(TextTree, SetChildSetsParentAndNullEntriesAreSkipped) {
  auto root = std::make_unique<TextTree>(1, 0, 3, 0);
  auto child = std::make_unique<TextTree>(1, 0, 0, 0);
  TextTree* raw = child.get();
  root->SetChild(2, std::move(child));
  EXPECT_EQ(raw->GetParent(), root.get());
  EXPECT_EQ(root->GetChild(0), nullptr);
  EXPECT_EQ(root->GetChild(2), raw);
  EXPECT_EQ(root->GetChild(3), nullptr);
  EXPECT_EQ(root->GetChildCount(), 3);
  // Setting null takes the child back out, with ownership, and clears its parent.
  std::unique_ptr<TextTree> back = root->SetChild(2, nullptr);
  EXPECT_EQ(back.get(), raw);
  EXPECT_EQ(raw->GetParent(), nullptr);
  root.reset();  // destroys only non-null children
}

TEST(TextTree, CollapsedHeaderShowsTheDiskSize) {
  Pointer<TestNode> node(new TestNode());
  std::unique_ptr<TextTree> collapsed =
      TextTree::InitCollapsed(node.Get(), &BuildExpandedTreeOf<Object>, Object::TYPE);
  // The Object part of an unnamed object keyed "ZelObject" is 30 bytes; the owner's disk size
  // is the whole TestNode (32 + 12).
  EXPECT_STREQ(collapsed->GetString(0), "ZelObject [0.04kb]");
  // The expected "0.04kb" matches 44 bytes / 1024 ≈ 0.043. Naming the node adds one byte, giving
  // 45 bytes, which still shows as 0.04.
  node->SetName("n");
  std::unique_ptr<TextTree> named = node->BuildTextTree(false);
  EXPECT_STREQ(named->GetString(0), "ZelTestNode <n> [0.04kb]");
  // The collapsed tree keeps the node as its owner, and this is what lets it be expanded later.
  EXPECT_EQ(named->GetOwner(), node.Get());
  // Two headers at once do not overwrite each other.
  const char* first = collapsed->GetString(0);
  const char* second = named->GetString(0);
  EXPECT_STREQ(first, "ZelObject [0.04kb]");
  EXPECT_STREQ(second, "ZelTestNode <n> [0.04kb]");
}

TEST(TextTree, ObjectTreeHasFourLinesAndExpandsInPlace) {
  Pointer<TestNode> node(new TestNode());
  // This id shows on the "ID" line as 8 hex digits.
  node->SetID(0x12F4A0);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetChild(0, TextTree::InitCollapsed(node.Get(), &BuildExpandedTreeOf<Object>, Object::TYPE));
  // ExpandChild runs the collapsed child's builder and puts the result in the same slot. The built
  // tree has no owner.
  ASSERT_TRUE(tree->ExpandChild(0));
  TextTree* expanded = tree->GetChild(0);
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(expanded->GetParent(), tree.get());
  EXPECT_EQ(expanded->GetOwner(), nullptr);
  ASSERT_EQ(expanded->GetStringCount(), 4);
  EXPECT_STREQ(expanded->GetString(0), "ZelObject");
  EXPECT_EQ(std::string(expanded->GetString(1)).rfind("this = ", 0), 0u);
  EXPECT_STREQ(expanded->GetString(2), "ID   = 0012F4A0");
  // Only the test's Pointer holds the node, so the collapsed tree's owner link adds no counted
  // reference.
  EXPECT_STREQ(expanded->GetString(3), "refs = 1");
  EXPECT_EQ(expanded->GetChildCount(), 0);
  EXPECT_FALSE(tree->ExpandChild(0));  // an expanded node has no builder
}
