// The host's reader of a module's compiled resources: a hostile module file
// carries any bytes as its resource section. The reader takes what is well
// formed or refuses the image; the property list reader the same for its
// resource. The host then serves strings and dialogs from what it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  sim::ModuleResources resources;
  std::string error;
  if (resources.Parse(bytes, &error)) {
    for (int32_t id : {16000, 16001, 16002, 16050, 16051, 16061, 16062})
      if (const auto text = resources.String(id)) (void)text->size();
    for (int32_t id : {16050, 16051, 16100})
      if (const sim::DialogTemplate* dialog = resources.Dialog(id))
        for (const sim::DialogItemTemplate& item : dialog->items) (void)item.text.size();
    if (const std::vector<uint8_t>* list = resources.Raw("PIPL", sim::kPropertyListId))
      (void)sim::ParsePropertyList(*list);
  }
  (void)sim::ParsePropertyList(bytes);
  return 0;
}
