// The Windows files as the system and the host see them: the 32-bit and
// 64-bit modules and the 64-bit quillane command, read from the build
// machine with our own PE reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "sim/resources.h"
#include "tests/windows/pe_image.h"

namespace {

using wincheck::PeImage;
using wincheck::PeResource;

// One parameter of the module suite: a short label that becomes the test name's suffix, the file
// to read, and the machine type and optional-header magic its PE header must carry.
struct WindowsModule {
  const char* name;
  std::string path;
  uint16_t machine;
  uint16_t optionalHeaderMagic;
};

// Google Test prints a parameter with this when a test fails, so a failure names the module's file
// rather than the struct's raw bytes.
void PrintTo(const WindowsModule& module, std::ostream* out) { *out << module.path; }

// The 32-bit module must be I386 with a PE32 header and the 64-bit one AMD64 with PE32+; each test
// of the suite runs once for each entry.
std::vector<WindowsModule> Modules() {
  return {
      {"win32", std::string(QUILLANE_WIN32_DIR) + "/Quillane.aip", wincheck::kMachineI386,
       wincheck::kOptionalHeaderPe32},
      {"win64", std::string(QUILLANE_WIN64_DIR) + "/Quillane.aip", wincheck::kMachineAmd64,
       wincheck::kOptionalHeaderPe32Plus},
  };
}

// When the reader fails, a non-fatal failure carries its error text and a default PeImage comes
// back, so the test goes on and its later checks fail against empty fields.
PeImage ReadImage(const std::string& path) {
  std::string error;
  const auto image = wincheck::ReadPeImage(path, &error);
  EXPECT_TRUE(image) << error;
  return image.value_or(PeImage{});
}

// The resources of a compiled resource file, keyed by type and id.
using ResourceKey = std::pair<std::string, int32_t>;  // type ("#5" for type 5, or a name), id
// A numbered type has no name, so it is keyed as "#" and its number: type 5 with an empty name
// gives "#5", while a named type such as "PIPL" stays as it is; named and numbered types then
// share one map.
std::string TypeKey(const std::string& name, int32_t id) {
  return name.empty() ? "#" + std::to_string(id) : name;
}

// Walks the .res file entry by entry: two little-endian sizes (data, then header), then the type
// and the name, each a name or a number, and the data headerSize bytes from the entry's start;
// each entry begins on a 4-byte boundary.
std::map<ResourceKey, std::vector<uint8_t>> ReadResFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the check below reports.
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), {});
  EXPECT_FALSE(image.empty()) << "cannot read " << path;
  // Little-endian: the bytes 0x34, 0x12 give 0x1234.
  const auto u16 = [&](size_t at) { return static_cast<uint16_t>(image[at] | image[at + 1] << 8); };
  const auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
  // A name or a number at *at: 0xFFFF and a number, or a UTF-16 text.
  const auto nameOrId = [&](size_t* at, std::string* name, int32_t* id) {
    // A text name leaves id at -1 and a number leaves name empty; TypeKey relies on that empty
    // name to key by number.
    name->clear();
    *id = -1;
    if (u16(*at) == 0xFFFF) {
      *id = u16(*at + 2);
      *at += 4;
      return;
    }
    // Each UTF-16 unit is kept as its low byte; the terminating zero unit is skipped after the
    // loop.
    for (; u16(*at) != 0; *at += 2) *name += static_cast<char>(u16(*at));
    *at += 2;
  };
  std::map<ResourceKey, std::vector<uint8_t>> resources;
  size_t at = 0;
  // Stops once fewer than the 8 bytes of the two sizes remain.
  while (at + 8 <= image.size()) {
    const uint32_t dataSize = u32(at);
    const uint32_t headerSize = u32(at + 4);
    size_t field = at + 8;
    std::string typeName, name;
    int32_t typeId, id;
    nameOrId(&field, &typeName, &typeId);
    nameOrId(&field, &name, &id);
    // Counting from the entry's start skips the header fields that follow the name and any
    // padding.
    const size_t data = at + headerSize;
    // An entry whose data runs past the file's end fails the test, and the entries read so far are
    // returned.
    if (data + dataSize > image.size()) {
      ADD_FAILURE() << path << " is cut short";
      break;
    }
    // Entries without data are not kept; an entry with the same type and id as an earlier one
    // replaces its bytes.
    if (dataSize > 0)
      resources[{TypeKey(typeName, typeId), id}].assign(image.begin() + static_cast<std::ptrdiff_t>(data),
                                                         image.begin() + static_cast<std::ptrdiff_t>(data + dataSize));
    // Data at 32 with 10 bytes ends at 42, so the next entry starts at 44.
    at = (data + dataSize + 3) / 4 * 4;
  }
  return resources;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether a DLL belongs to the MinGW runtime, which a plain Windows does not have.
bool IsMinGwRuntimeDll(const std::string& dll) {
  // Compared in lower case with prefixes, so "LIBGCC_S_DW2-1.DLL" matches as well as
  // "libgcc_s_seh-1.dll".
  const std::string name = Lower(dll);
  return name.rfind("libgcc", 0) == 0 || name.rfind("libstdc++", 0) == 0 ||
         name.rfind("libwinpthread", 0) == 0 || name.rfind("libssp", 0) == 0;
}

class WindowsModuleTest : public ::testing::TestWithParam<WindowsModule> {};

// The DLL flag in the file header tells a module from a program.
TEST_P(WindowsModuleTest, IsADllForItsMachine) {
  const PeImage image = ReadImage(GetParam().path);
  EXPECT_EQ(image.machine, GetParam().machine);
  EXPECT_EQ(image.optionalHeaderMagic, GetParam().optionalHeaderMagic);
  EXPECT_TRUE(image.characteristics & wincheck::kCharacteristicDll);
}

// Both the list of export names and the count of exported functions are checked.
TEST_P(WindowsModuleTest, ExportsPluginMainAndNothingElse) {
  const PeImage image = ReadImage(GetParam().path);
  EXPECT_EQ(image.exportNames, std::vector<std::string>{"PluginMain"});
  EXPECT_EQ(image.exportedFunctions, 1u);
}

TEST_P(WindowsModuleTest, NeedsNoMinGwRuntimeDll) {
  const PeImage image = ReadImage(GetParam().path);
  // Requiring some import keeps the loop from passing on an unread image, whose list is empty.
  EXPECT_FALSE(image.importedDlls.empty());
  for (const std::string& dll : image.importedDlls) EXPECT_FALSE(IsMinGwRuntimeDll(dll)) << dll;
}

// The list is built field by field, little-endian: a 2-byte 1, a 4-byte 0 and a count of 3, then
// for each property a vendor code, its key, a 4-byte 0, the data's length and the data, and one
// closing zero byte: 10 + (16 + 4) + (16 + 4) + (16 + 12) + 1 = 79.
TEST_P(WindowsModuleTest, PropertyListIsTheSeventyNineBytes) {
  std::vector<uint8_t> expected;
  const auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) expected.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  // The first character goes to the high byte; put then writes the low byte first, so "ADBE" lands
  // in the file as "EBDA".
  const auto code = [](const char* c) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
  };
  put(1, 2);
  put(0, 4);  // list version
  put(3, 4);  // properties
  // The entry name's ten letters are followed by a terminating zero and one more zero, 12 bytes;
  // ivrs is the 4-byte number 2.
  const struct {
    const char* key;
    std::vector<uint8_t> data;
  } properties[] = {
      {"kind", {'A', 'E', 'P', 'S'}},  // the code "SPEA", first character most significant
      {"ivrs", {2, 0, 0, 0}},
      {"wx86", {'P', 'l', 'u', 'g', 'i', 'n', 'M', 'a', 'i', 'n', 0, 0}},
  };
  for (const auto& property : properties) {
    put(code("ADBE"), 4);
    put(code(property.key), 4);
    put(0, 4);
    put(static_cast<uint32_t>(property.data.size()), 4);
    expected.insert(expected.end(), property.data.begin(), property.data.end());
  }
  expected.push_back(0);
  // Stops the test if the builder above no longer makes 79 bytes, before the module is read.
  ASSERT_EQ(expected.size(), 79u);

  const PeImage image = ReadImage(GetParam().path);
  const auto pipl = std::find_if(image.resources.begin(), image.resources.end(), [](const PeResource& r) {
    return r.typeName == "PIPL" && r.id == 16000;
  });
  // A fatal check, since the next line reads through the iterator.
  ASSERT_NE(pipl, image.resources.end());
  EXPECT_EQ(pipl->bytes, expected);
}

// Every resource of the compiled resource file, byte for byte, and nothing more.
TEST_P(WindowsModuleTest, CarriesTheCompiledResourcesUnchanged) {
  const auto expected = ReadResFile(QUILLANE_RES_PATH);
  // An empty expectation would otherwise match a module that carries no resources.
  ASSERT_FALSE(expected.empty());
  std::map<ResourceKey, std::vector<uint8_t>> carried;
  for (const PeResource& resource : ReadImage(GetParam().path).resources) {
    // Keys are formed as ReadResFile forms them, so the two maps compare directly.
    const ResourceKey key{TypeKey(resource.typeName, resource.typeId), resource.id};
    // The map keeps only the last of duplicate resources, so a duplicate is reported here.
    EXPECT_EQ(carried.count(key), 0u) << "resource " << key.first << " " << key.second << " twice";
    carried[key] = resource.bytes;
  }
  // Map equality: the same keys with the same bytes, none missing and none extra.
  EXPECT_EQ(carried, expected);
}

// The string lists and dialogs, read by the host's own resource parsers.
TEST_P(WindowsModuleTest, HoldsTheStringListsAndDialogs) {
  sim::ModuleResources resources;
  for (const PeResource& resource : ReadImage(GetParam().path).resources) {
    std::string error;
    // Every resource must pass the host's parsers, not only the strings and dialogs looked up
    // below.
    EXPECT_TRUE(resources.Add(resource.typeName, resource.typeId, resource.id, resource.bytes, &error)) << error;
  }
  for (int32_t id = 16000; id <= 16002; ++id) EXPECT_TRUE(resources.String(id)) << id;
  for (int32_t id = 16050; id <= 16062; ++id) EXPECT_TRUE(resources.String(id)) << id;
  // The ids just outside both ranges must be absent, so the ranges are checked at both ends.
  EXPECT_FALSE(resources.String(16003));
  EXPECT_FALSE(resources.String(16063));
  EXPECT_EQ(resources.String(16002).value_or(""), "Quillane...");
  EXPECT_EQ(resources.String(16059).value_or(""), "!sel");

  const std::pair<int32_t, const char*> dialogs[] = {
      {16050, "Quillane (11) Plugin About"},
      {16051, "Plug-in Error"},
      {16100, "Quillane (11) Plug-in"},
  };
  for (const auto& [id, caption] : dialogs) {
    const sim::DialogTemplate* dialog = resources.Dialog(id);
    // Fatal inside the loop: the caption check below reads through the pointer.
    ASSERT_NE(dialog, nullptr) << id;
    EXPECT_EQ(dialog->caption, caption);
  }
  // The loop above has already proved that this dialog exists.
  EXPECT_EQ(resources.Dialog(16051)->items.size(), 4u);
}

// Names each test by its label, e.g. Modules/WindowsModuleTest.IsADllForItsMachine/win32.
INSTANTIATE_TEST_SUITE_P(Modules, WindowsModuleTest, ::testing::ValuesIn(Modules()),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The command must be an AMD64 program, not a DLL, built for the console subsystem, and it must
// import no MinGW runtime DLL.
TEST(WindowsCommand, IsAConsoleProgramWithoutMinGwRuntimeDlls) {
  const PeImage image = ReadImage(std::string(QUILLANE_WIN64_DIR) + "/quillane.exe");
  EXPECT_EQ(image.machine, wincheck::kMachineAmd64);
  EXPECT_FALSE(image.characteristics & wincheck::kCharacteristicDll);
  EXPECT_EQ(image.subsystem, wincheck::kSubsystemConsole);
  EXPECT_FALSE(image.importedDlls.empty());
  for (const std::string& dll : image.importedDlls) EXPECT_FALSE(IsMinGwRuntimeDll(dll)) << dll;
}

}  // namespace
