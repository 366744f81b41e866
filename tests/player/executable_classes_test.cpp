// Runs in the demo executable's link set (tests/player/CMakeLists.txt links it with
// sorvante_link_like_demo): every engine library there must bring its classes into the factory
// map, although the start-up code names none of them, or a scene stream in the document could
// not create them. This unit includes no engine class header on purpose: such a header would
// register its class from here and pull its unit in, whatever the link does.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/object.h"
#include "engine/foundation/scene_stream.h"

#ifndef SORVANTE_FOUNDATION_LINKED
#define SORVANTE_FOUNDATION_LINKED 0
#endif
#ifndef SORVANTE_SCENE_LINKED
#define SORVANTE_SCENE_LINKED 0
#endif
#ifndef SORVANTE_SCENE_PLUGIN_LINKED
#define SORVANTE_SCENE_PLUGIN_LINKED 0
#endif
#ifndef SORVANTE_ANIMATION_LINKED
#define SORVANTE_ANIMATION_LINKED 0
#endif
#ifndef SORVANTE_EFFECTS_LINKED
#define SORVANTE_EFFECTS_LINKED 0
#endif
#ifndef SORVANTE_SURFACES_LINKED
#define SORVANTE_SURFACES_LINKED 0
#endif
// "name=program|name=program": the stand-alone twin of each fuzz target linked like the
// executable (tests/player/CMakeLists.txt).
#ifndef SORVANTE_FUZZ_TWINS
#define SORVANTE_FUZZ_TWINS ""
#endif

namespace {

// One row a library of the engine: whether the executable links it, and class keys that only
// its own units register. A library that joins the executable adds its keys here.
struct EngineLibrary {
  const char* name;
  bool linked;
  std::vector<std::string> keys;
};

const std::vector<EngineLibrary>& engine_libraries() {
  static const std::vector<EngineLibrary> table = {
      {"sorvante_foundation", SORVANTE_FOUNDATION_LINKED, {"ZelObject"}},
      {"sorvante_scene", SORVANTE_SCENE_LINKED, {"ZelController", "ZelEffectState", "ZelNode", "ZelTriMesh", "ZelTexture", "ZelPlanarReflection", "ZelBumpMap", "ZelBspTree", "ZelPortal"}},
      {"sorvante_scene_plugin", SORVANTE_SCENE_PLUGIN_LINKED, {"ZelOpenGLCamera"}},
      {"sorvante_animation", SORVANTE_ANIMATION_LINKED, {"ZelFloatVantController", "ZelIntVantController", "ZelEulerVantController", "ZelKeyframeController", "ZelMorphVantController", "ZelSkinController", "ZelIKController", "ZelParticleController"}},
      {"sorvante_effects", SORVANTE_EFFECTS_LINKED, {"ZelEffectModel", "ZelEffectStream", "ZelEffectBillboard", "ZelEffectSpikes", "ZelEffectMetaballs", "ZelEffectTexDisplacement", "ZelEffectTexTransformer", "ZelEffectBillboardWithTrail", "ZelEffectTCBCurveField", "ZelEffectTCBCurveMorph"}},
      {"sorvante_surfaces", SORVANTE_SURFACES_LINKED, {"ZelBezierMesh", "ZelBezierTriangle3", "ZelClodMesh", "ZelTerrainPage"}},
  };
  return table;
}

// The foundation's hooks that the libraries above it fill at start-up, with the library that
// fills each and the foundation's own answer to whether it is filled. A library that fills a
// hook adds its row here.
struct FoundationHook {
  const char* name;
  bool linked;  // the library that fills it is in the executable
  bool (*installed)();
};

const std::vector<FoundationHook>& foundation_hooks() {
  static const std::vector<FoundationHook> table = {
      {"next controller link", SORVANTE_SCENE_LINKED, &zel::Object::HasNextControllerLink},
      {"link check after a load", SORVANTE_SCENE_LINKED, &zel::SceneStream::HasLinkCheck},
      {"track-controller search", SORVANTE_ANIMATION_LINKED, &zel::Object::HasVantControllerSearch},
      {"buffer passes of a stream", SORVANTE_SCENE_LINKED,
       [] {
         using Pass = zel::SceneStream::ObjectPass;
         return zel::SceneStream::HasObjectPass(Pass::CREATE_BUFFER) &&
                zel::SceneStream::HasObjectPass(Pass::RELEASE_BUFFER) &&
                zel::SceneStream::HasObjectPass(Pass::CHOOSE_BUFFER_USAGE);
       }},
  };
  return table;
}

TEST(ExecutableClasses, TheCoreLibrariesAreLinked) {
  EXPECT_TRUE(SORVANTE_FOUNDATION_LINKED);
  EXPECT_TRUE(SORVANTE_SCENE_LINKED);
}

TEST(ExecutableClasses, EveryLinkedLibraryNamesItsKeys) {
  for (const EngineLibrary& library : engine_libraries()) {
    if (library.linked) {
      EXPECT_FALSE(library.keys.empty()) << library.name << " lists no key";
    }
  }
}

TEST(ExecutableClasses, EveryLinkedLibraryRegisteredItsClasses) {
  ASSERT_NE(zel::FactoryMap::Get(), nullptr) << "nothing registered before main";
  for (const EngineLibrary& library : engine_libraries()) {
    if (!library.linked) continue;
    for (const std::string& key : library.keys) {
      EXPECT_NE(zel::FactoryMap::Find(key.c_str()), nullptr) << library.name << ": " << key;
    }
  }
}

// The fuzz target of each name, by its twin's program.
std::map<std::string, std::string> fuzz_twins() {
  std::map<std::string, std::string> twins;
  const std::string list = SORVANTE_FUZZ_TWINS;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('|', at);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(at, end - at);
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) twins[entry.substr(0, equals)] = entry.substr(equals + 1);
    at = end + 1;
  }
  return twins;
}

// The class keys the program's factory map holds, as it prints them; empty when it fails.
std::set<std::string> keys_of(const std::string& program) {
  std::set<std::string> keys;
  std::FILE* pipe = ::popen(("'" + program + "' --classes").c_str(), "r");
  if (pipe == nullptr) return keys;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string key(line);
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    if (!key.empty()) keys.insert(key);
  }
  if (::pclose(pipe) != 0) keys.clear();
  return keys;
}

// A fuzz target that loads what a document or a scene stream names must be able to create
// every class the executable can: its twin, linked from the same sources and libraries, holds
// every key this program (linked as the executable) holds.
TEST(ExecutableClasses, EveryFuzzTargetHoldsEveryClassOfTheExecutable) {
#ifdef SORVANTE_FUZZ_TWINS_ELSEWHERE
  GTEST_SKIP() << "the fuzz targets' twins are built, and checked, in the build without libFuzzer";
#endif
  const std::map<std::string, std::string> twins = fuzz_twins();
  for (const char* name :
       {"fuzz_document_loader", "fuzz_scene_stream", "fuzz_scene_file", "fuzz_scene_draw"}) {
    EXPECT_EQ(twins.count(name), 1u) << name << " is not linked like the executable";
  }
  ASSERT_NE(zel::FactoryMap::Get(), nullptr);
  for (const auto& [name, program] : twins) {
    const std::set<std::string> keys = keys_of(program);
    ASSERT_FALSE(keys.empty()) << name << ": " << program << " lists no class";
    for (const auto& entry : *zel::FactoryMap::Get()) {
      EXPECT_EQ(keys.count(entry.first), 1u) << name << " lacks " << entry.first;
    }
  }
}

TEST(ExecutableClasses, TheFoundationsHooksAreFilled) {
  for (const FoundationHook& hook : foundation_hooks()) {
    if (hook.linked) {
      EXPECT_TRUE(hook.installed()) << hook.name;
    }
  }
}

}  // namespace
