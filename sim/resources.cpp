/*
 * Reads a plug-in module's compiled resources into three maps: string-table entries by string id,
 * parsed dialog templates by id, and the raw bytes of named-type resources by type name and id.
 * Every route ends in Add. Parse walks a .res image entry by entry; on Windows an enumeration
 * callback hands over each numbered resource of the types read; elsewhere the resource section is
 * first pulled out of the ELF file and parsed as a .res image. Every parser here uses Reader, a
 * bounds-checked little-endian cursor: once a read fails it stays failed and answers zeros, so
 * callers check ok() once. ParsePropertyList decodes a property list on its own.
 */
#include "sim/resources.h"

#include "sim/module.h"

#include <cstring>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace sim {
namespace {

// A cursor over little-endian bytes that refuses to read past the end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  size_t position() const { return position_; }
  // Zero once a read has failed, so loops that test remaining() end.
  size_t remaining() const { return ok_ ? size_ - position_ : 0; }
  // Seeking exactly to the end is allowed; only a position past it fails the reader.
  void Seek(size_t position) {
    if (position > size_) ok_ = false;
    else position_ = position;
  }
  // Rounds up to the next multiple of bytes, counted from the start of the data: with 4, position
  // 13 goes to 16 and 16 stays.
  void AlignTo(size_t bytes) { Seek((position_ + bytes - 1) / bytes * bytes); }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  uint64_t U64() { return Take(8); }
  // A UTF-16 text ending in a zero character, reduced to 8-bit characters.
  std::string Text() {
    std::string text;
    while (ok_) {
      const uint16_t c = U16();
      if (c == 0) break;
      text += c < 0x100 ? static_cast<char>(c) : '?';
    }
    return text;
  }
  // A name or a number: 0xFFFF then a 16-bit number, else a text.
  std::pair<std::string, int32_t> NameOrNumber() {
    // Peeks at the two bytes without consuming them, since Text would otherwise take them as its
    // first character. After the 0xFFFF marker comes the 16-bit number; a text gives the number
    // -1.
    if (remaining() >= 2 && data_[position_] == 0xFF && data_[position_ + 1] == 0xFF) {
      U16();
      return {"", U16()};
    }
    return {Text(), -1};
  }

 private:
  // Builds the value from the last byte back to the first, so the bytes 34 12 give 0x1234. A read
  // that does not fit fails the reader, moves nothing and gives 0; size_ - position_ cannot wrap
  // because Seek keeps position_ at most size_.
  uint64_t Take(int bytes) {
    if (!ok_ || size_ - position_ < static_cast<size_t>(bytes)) {
      ok_ = false;
      return 0;
    }
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | data_[position_ + i];
    position_ += bytes;
    return value;
  }
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool ok_ = true;
};

// Names a control from its predefined class atom and style. For atom 0x80 the low four style bits
// decide: 1 gives a default button, 2 or 3 a check box. For atom 0x82 the low five bits equal to 7
// give a black frame. Unlisted atoms give "control".
std::string ControlKind(int32_t classAtom, uint32_t style) {
  switch (classAtom) {
    case 0x80: {
      const uint32_t type = style & 0x0F;
      if (type == 1) return "default button";
      if (type == 2 || type == 3) return "check box";
      return "button";
    }
    case 0x81: return "edit";
    case 0x82: return (style & 0x1F) == 7 ? "black frame" : "static text";
    case 0x85: return "combo box";
    default: return "control";
  }
}

// Reads the template's fields in the order they lie: style, extended style, item count, position
// and size, menu, window class and caption. A font size and name follow only when style bit 0x40
// is set, and then each item, aligned to 4 bytes. Fields read past the end come out as zero or
// empty, and the result is false.
bool ParseDialog(const std::vector<uint8_t>& bytes, DialogTemplate* dialog) {
  Reader in(bytes.data(), bytes.size());
  dialog->style = in.U32();
  in.U32();  // extended style
  const uint16_t count = in.U16();
  // Coordinates are signed 16-bit values, widened with their sign.
  dialog->x = static_cast<int16_t>(in.U16());
  dialog->y = static_cast<int16_t>(in.U16());
  dialog->width = static_cast<int16_t>(in.U16());
  dialog->height = static_cast<int16_t>(in.U16());
  in.NameOrNumber();  // menu
  in.NameOrNumber();  // window class
  dialog->caption = in.Text();
  if (dialog->style & 0x40) {  // a font follows
    dialog->fontSize = in.U16();
    dialog->font = in.Text();
  }
  // The count comes from the header, but the loop also stops at the first failed read, so a large
  // count cannot run on past the data.
  for (int i = 0; i < count && in.ok(); ++i) {
    in.AlignTo(4);
    DialogItemTemplate item;
    item.style = in.U32();
    in.U32();  // extended style
    item.x = static_cast<int16_t>(in.U16());
    item.y = static_cast<int16_t>(in.U16());
    item.width = static_cast<int16_t>(in.U16());
    item.height = static_cast<int16_t>(in.U16());
    item.id = static_cast<int16_t>(in.U16());
    const auto [className, classAtom] = in.NameOrNumber();
    // A class given by atom is named by ControlKind, and a class given by name keeps that name.
    // The exception is the static class: both of its spellings get the kinds of atom 0x82.
    item.kind = className.empty() ? ControlKind(classAtom, item.style) : className;
    if (className == "Static" || className == "STATIC")
      item.kind = ControlKind(0x82, item.style);
    // An item text given as a number gives the empty string.
    item.text = in.NameOrNumber().first;
    // The number of creation-data bytes after the item; they are skipped unread.
    const uint16_t extra = in.U16();
    in.Seek(in.position() + extra);
    dialog->items.push_back(item);
  }
  return in.ok();
}

}  // namespace

// Each .res entry holds its data size, its header size, the type and name (each a number or a
// text), the rest of the header (skipped by way of headerSize), then the data, padded to 4 bytes.
// Fewer than 8 bytes left ends the walk without an error.
bool ModuleResources::Parse(const std::vector<uint8_t>& image, std::string* error) {
  Reader in(image.data(), image.size());
  while (in.ok() && in.remaining() >= 8) {
    const size_t start = in.position();
    const uint32_t dataSize = in.U32();
    const uint32_t headerSize = in.U32();
    const auto [typeName, typeId] = in.NameOrNumber();
    // A resource named by a text gets the id -1, which every branch of Add passes over.
    const auto [name, id] = in.NameOrNumber();
    // A header shorter than what was just read from it would send the walk
    // back over the same bytes for ever.
    if (in.ok() && headerSize < in.position() - start) {
      *error = "a resource header is shorter than its own fields";
      return false;
    }
    in.Seek(start + headerSize);
    // A header size that points past the end fails the Seek and is reported here as cut short.
    if (!in.ok() || in.remaining() < dataSize) {
      *error = "the resource data is cut short";
      return false;
    }
    const uint8_t* data = image.data() + in.position();
    std::vector<uint8_t> bytes(data, data + dataSize);
    in.Seek(in.position() + dataSize);
    in.AlignTo(4);
    // An entry without data adds nothing; its bytes and padding have already been skipped.
    if (dataSize == 0) continue;
    if (!Add(typeName, typeId, id, std::move(bytes), error)) return false;
  }
  if (!in.ok()) {
    *error = "the resource data is malformed";
    return false;
  }
  return true;
}

// Sorts a resource by its type. Numeric string blocks need a positive id; numeric dialogs and
// named types need an id of 0 or more. Anything else, such as another numeric type, is dropped and
// still answers true. A later resource with the same key replaces the earlier one.
bool ModuleResources::Add(const std::string& typeName, int32_t typeId, int32_t id,
                          std::vector<uint8_t> bytes, std::string* error) {
  if (typeName.empty() && typeId == kStringBlockType && id > 0) {
    Reader strings(bytes.data(), bytes.size());
    // A block holds 16 counted strings, each a 16-bit length followed by that many UTF-16 units.
    // In block 2 the fourth string (i = 3) gets the id (2 - 1) * 16 + 3 = 19. Empty strings are
    // not stored, so String answers nothing for them.
    for (int32_t i = 0; i < 16 && strings.ok(); ++i) {
      const uint16_t length = strings.U16();
      std::string text;
      for (int c = 0; c < length && strings.ok(); ++c) {
        const uint16_t ch = strings.U16();
        // Units above 0xFF become '?', as in Reader::Text.
        text += ch < 0x100 ? static_cast<char>(ch) : '?';
      }
      if (length > 0) strings_[(id - 1) * 16 + i] = text;
    }
  } else if (typeName.empty() && typeId == kDialogType && id >= 0) {
    DialogTemplate dialog;
    if (!ParseDialog(bytes, &dialog)) {
      *error = "dialog " + std::to_string(id) + " is malformed";
      return false;
    }
    dialogs_[id] = std::move(dialog);
  } else if (!typeName.empty() && id >= 0) {
    raw_[{typeName, id}] = std::move(bytes);
  }
  return true;
}

#if defined(_WIN32)

namespace {

// The resource types the host reads, by name or number.
struct ResourceType {
  const char* name;  // nullptr for a numeric type
  int32_t id;
};
// String blocks, dialogs and the named PIPL type; a module's other resource types are never read.
constexpr ResourceType kReadTypes[] = {
    {nullptr, kStringBlockType}, {nullptr, kDialogType}, {"PIPL", 0}};

// The state one EnumResourceNamesA pass hands to AddNamedResource through its LONG_PTR argument;
// ok turns false when the callback stops the pass.
struct Enumeration {
  ModuleResources* resources;
  const ResourceType* type;
  std::string* error;
  bool ok = true;
};

// Called once for each resource of the type being enumerated; returning FALSE stops the
// enumeration.
BOOL CALLBACK AddNamedResource(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR context) {
  auto& enumeration = *reinterpret_cast<Enumeration*>(context);
  if (!IS_INTRESOURCE(name)) return TRUE;  // the host reads resources by number only
  HRSRC found = FindResourceA(module, name, type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  // For an integer resource, the name pointer holds the number itself.
  const int32_t id = static_cast<int32_t>(reinterpret_cast<ULONG_PTR>(name));
  if (data == nullptr) {
    *enumeration.error = "cannot read resource " + std::to_string(id);
    enumeration.ok = false;
    return FALSE;
  }
  const DWORD size = SizeofResource(module, found);
  if (size == 0) return TRUE;  // an empty resource says nothing, as in a .res image
  // Copied out of the mapped module, which FreeLibrary unmaps once every type has been enumerated.
  std::vector<uint8_t> bytes(data, data + size);
  const ResourceType& kind = *enumeration.type;
  if (!enumeration.resources->Add(kind.name ? kind.name : "", kind.id, id, std::move(bytes),
                                  enumeration.error)) {
    enumeration.ok = false;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool ModuleResources::LoadFromModuleFile(const std::string& path, std::string* error) {
  // Mapped as data only: no code of the module runs, and nothing of it
  // stays loaded afterwards.
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    *error = "cannot read " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  bool ok = true;
  for (const ResourceType& type : kReadTypes) {
    Enumeration enumeration{this, &type, error};
    const LPCSTR typeName = type.name ? type.name : MAKEINTRESOURCEA(type.id);
    // A type the module lacks ends the enumeration with an error and adds nothing.
    EnumResourceNamesA(module, typeName, AddNamedResource, reinterpret_cast<LONG_PTR>(&enumeration));
    if (!enumeration.ok) {
      ok = false;
      break;
    }
  }
  // Reached on both paths, after every resource's bytes have been copied out.
  FreeLibrary(module);
  return ok;
}

#else

bool ModuleResources::LoadFromModuleFile(const std::string& path, std::string* error) {
  const auto section = ReadElfSection(path, ".quillane_resources", error);
  if (!section) return false;
  return Parse(*section, error);
}

#endif

bool ModuleResources::LoadFromModule(const std::string& path, std::string* error) {
  // A module that FindLinkedModule knows by this path is read from its resource image in memory,
  // and no file is opened.
  if (const LinkedModule* linked = FindLinkedModule(path)) return Parse(linked->resources, error);
  return LoadFromModuleFile(path, error);
}

std::optional<std::string> ModuleResources::String(int32_t id) const {
  const auto it = strings_.find(id);
  if (it == strings_.end()) return std::nullopt;
  return it->second;
}

const DialogTemplate* ModuleResources::Dialog(int32_t id) const {
  const auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : &it->second;
}

const std::vector<uint8_t>* ModuleResources::Raw(const std::string& type, int32_t id) const {
  const auto it = raw_.find({type, id});
  return it == raw_.end() ? nullptr : &it->second;
}

// Reads a 16-bit value that must be 1, a version and a count. Each property then has a vendor,
// key, id and data length, followed by data padded to 4 bytes: a length of 5 moves the next
// property to start + 8. The kind, ivrs and wx86 keys must all appear; other keys are skipped, and
// a repeated key overwrites the earlier one.
std::optional<PropertyList> ParsePropertyList(const std::vector<uint8_t>& bytes) {
  Reader in(bytes.data(), bytes.size());
  if (in.U16() != 1) return std::nullopt;
  in.U32();  // list version
  const uint32_t count = in.U32();
  PropertyList list;
  bool hasKind = false, hasVersion = false, hasEntry = false;
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    in.U32();  // vendor
    const uint32_t key = in.U32();
    in.U32();  // id
    const uint32_t length = in.U32();
    // Checked before the data is read, so a length past the end gives nothing at all rather than a
    // short value.
    if (!in.ok() || in.remaining() < length) return std::nullopt;
    const size_t start = in.position();
    if (key == 0x6B696E64) {  // kind
      list.kind = in.U32();
      hasKind = true;
    } else if (key == 0x69767273) {  // ivrs
      list.interfaceVersion = static_cast<int32_t>(in.U32());
      hasVersion = true;
    } else if (key == 0x77783836) {  // wx86
      const char* text = reinterpret_cast<const char*>(bytes.data() + start);
      // The entry point stops at the first zero byte or after length bytes, whichever comes first.
      list.entryPoint.assign(text, strnlen(text, length));
      hasEntry = true;
    }
    in.Seek(start + (length + 3) / 4 * 4);
  }
  if (!in.ok() || !hasKind || !hasVersion || !hasEntry) return std::nullopt;
  return list;
}

// Reads the whole file and checks the ELF magic and the little-endian byte order. Byte 4 equal to
// 2 means the 64-bit layout, anything else the 32-bit one. The section table's offset, entry size,
// entry count and the index of the section that holds the names are read at their fixed ELF header
// offsets.
std::optional<std::vector<uint8_t>> ReadElfSection(const std::string& path, const std::string& name,
                                                   std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return std::nullopt;
  }
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), {});
  // 64 bytes is the size of the 64-bit header, so every header field read below lies inside the
  // image in either layout.
  if (image.size() < 64 || std::memcmp(image.data(), "\x7F" "ELF", 4) != 0 || image[5] != 1) {
    *error = path + " is not a little-endian ELF file";
    return std::nullopt;
  }
  const bool wide = image[4] == 2;
  Reader in(image.data(), image.size());
  in.Seek(wide ? 0x28 : 0x20);
  const uint64_t sectionTable = wide ? in.U64() : in.U32();
  in.Seek(wide ? 0x3A : 0x2E);
  const uint16_t entrySize = in.U16();
  const uint16_t sectionCount = in.U16();
  const uint16_t namesIndex = in.U16();
  // Reads one section header's name offset, file offset and size. It skips the type, flags and
  // address between them: 20 bytes in the 64-bit layout, 12 in the 32-bit one. It answers false
  // when the header or the section's bytes lie outside the image; size is compared with what is
  // left after offset, so the sum cannot wrap.
  auto sectionAt = [&](uint16_t index, uint32_t* nameOffset, uint64_t* offset, uint64_t* size) {
    Reader header(image.data(), image.size());
    header.Seek(sectionTable + static_cast<uint64_t>(index) * entrySize);
    *nameOffset = header.U32();
    header.Seek(header.position() + (wide ? 20 : 12));
    *offset = wide ? header.U64() : header.U32();
    *size = wide ? header.U64() : header.U32();
    return header.ok() && *offset <= image.size() && *size <= image.size() - *offset;
  };
  uint32_t unused;
  uint64_t namesOffset = 0, namesSize = 0;
  // The names section is checked first, since every section name below is read from it.
  if (!in.ok() || namesIndex >= sectionCount || !sectionAt(namesIndex, &unused, &namesOffset, &namesSize)) {
    *error = path + " has a malformed section table";
    return std::nullopt;
  }
  for (uint16_t i = 0; i < sectionCount; ++i) {
    uint32_t nameOffset;
    uint64_t offset, size;
    // Unreadable sections and name offsets outside the names section are skipped, not reported.
    if (!sectionAt(i, &nameOffset, &offset, &size) || nameOffset >= namesSize) continue;
    const char* sectionName = reinterpret_cast<const char*>(image.data() + namesOffset + nameOffset);
    // strnlen is bounded by the end of the names section, so a name without a closing zero is
    // never read past it. Equal length and equal text make an exact match, and the first matching
    // section is returned.
    if (strnlen(sectionName, namesSize - nameOffset) == name.size() && name == sectionName)
      return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(offset),
                                  image.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
  *error = path + " carries no resources (no " + name + " section)";
  return std::nullopt;
}

}  // namespace sim
