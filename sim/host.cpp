/*
 * Implements the host that a plug-in module talks to. The constructor makes this host the current
 * one and the destructor restores the one before it. Send wraps every call of the module's entry
 * point: it tracks the nesting depth and the filter messages in progress, and keeps the globals
 * and parameters the module hands back. Each suite call first goes through Enter, which counts it,
 * sends a queued nested message and applies fault rules. The calls then record acquisitions,
 * blocks and handles, and Leftovers reports what remains of these at the end.
 */
#include "sim/host.h"

#include <cstring>
#include <memory>

#include "sim/default_document.h"
#include "sim/failure.h"
#include "sim/status_text.h"
#include "sim/suites/registry.h"

namespace sim {

Host* Host::current_ = nullptr;

Host::Host(std::ostream& out) : out_(out) {
  // Hosts must be destroyed in reverse order of creation, since each destructor restores the one
  // saved here.
  previous_ = current_;
  current_ = this;
  LoadDefaultDocument(document_);
}

Host::~Host() {
  module_.Unload();
  // Blocks the plug-in never freed are released here, so Leftovers must be read before the host
  // goes away.
  for (auto& [block, info] : blocks_) delete[] static_cast<char*>(block);
  current_ = previous_;
}

bool Host::LoadModule(const std::string& path, std::string* error) {
  ModuleResources resources;
  // The resources are read into a local first and replace resources_ only once the module itself
  // has loaded.
  if (!resources.LoadFromModule(path, error)) return false;
  const std::vector<uint8_t>* bytes = resources.Raw("PIPL", kPropertyListId);
  const auto properties = bytes ? ParsePropertyList(*bytes) : std::nullopt;
  if (!properties) {
    *error = path + " has no valid property list (PIPL 16000)";
    return false;
  }
  if (properties->kind != kPluginModuleKind || properties->interfaceVersion != 2) {
    *error = path + " is not a plug-in module of interface version 2";
    return false;
  }
  if (!module_.Load(path, error, properties->entryPoint)) return false;
  resources_ = std::move(resources);
  return true;
}

void Host::Print(const std::string& line) {
  out_ << line << '\n';
  // Only '!' lines enter the journal here; Send adds its own '>' and '<' lines itself.
  if (journal_.enabled() && !line.empty() && line[0] == '!') journal_.Add(line);
}

FilterRecord& Host::currentFilter() {
  // filters_ is a deque, so a reference returned here stays valid when later filters are added.
  for (FilterRecord& filter : filters_)
    if (filter.registered) return filter;
  return standInFilter_;
}

void* Host::StoredParameters() {
  // While a filter message is handled, the parameters travel in it: the
  // plug-in may just have stored a new block there.
  for (auto it = filterMessages_.rbegin(); it != filterMessages_.rend(); ++it)
    if ((*it)->parameters != nullptr && *(*it)->parameters != nullptr) return *(*it)->parameters;
  // Outside filter messages, or when no message carries a block, the current filter's handle is
  // used. The handle points to a master pointer, which is dereferenced here.
  const FilterRecord& filter = currentFilter();
  if (filter.parameters == nullptr) return nullptr;
  return *filter.parameters;
}

void* Host::MakeStoredParameters(uint32_t size) {
  // The size is ignored when memory already exists: asking for 64 bytes after 16 were given
  // returns the same 16-byte block.
  if (void* memory = StoredParameters()) return memory;
  FilterRecord& filter = currentFilter();
  auto memory = std::make_unique<char[]>(size);  // zero-filled
  // A deque's push_back never moves existing elements, so the handle taken from handleMasters_
  // stays valid.
  handleMasters_.push_back(memory.get());
  handleBlocks_.push_back(std::move(memory));
  filter.parameters = &handleMasters_.back();
  return *filter.parameters;
}

Status Host::Send(const std::string& caller, const std::string& selector) {
  if (!module_.loaded()) {
    // An empty path means no module was ever loaded. Otherwise Reload loads the file and sends "SP
    // Access" / "Reload" through Send.
    if (module_.path().empty() || Reload() != kNoError || !module_.loaded()) {
      Print("! no module loaded");
      return kNotAvailable;
    }
  }
  const std::string marker = "> " + Quote(caller) + " " + Quote(selector);
  Print(marker);
  if (journal_.enabled()) journal_.Add(marker);

  const bool isFilter = caller == kAIFilterCaller;
  const bool isGo = isFilter && selector == kAIFilterGoSelector;
  const bool isGetParameters = isFilter && selector == kAIFilterGetParametersSelector;
  // Only top-level filter messages open an undo step. Filter() sends get-parameters, which begins
  // a use; when it answers 0, the go message that follows joins that same use.
  if (depth_ == 0 && isFilter) {
    // One use of the filter, undone as one step: the get-parameters message
    // with the go message that follows a confirmed dialog, or a go alone.
    if (!(isGo && confirmedGetParameters_)) document_.BeginUse();
  }

  FilterMessage message{};
  message.d.self = pluginRef();
  message.d.globals = globalsField_;
  message.d.basic = BasicSuiteTable();
  FilterRecord* filter = nullptr;
  if (isFilter) {
    filter = &currentFilter();
    message.filter = filter->registered ? HandleOf(*filter) : nullptr;
    message.parameters = filter->parameters;
  }

  ++depth_;
  // The pointer to the local message is popped before the message goes out of scope. While it is
  // listed, StoredParameters can see a block the plug-in just stored in it.
  if (isFilter) filterMessages_.push_back(&message);
  const Status status = module_.entry()(caller.c_str(), selector.c_str(), &message);
  if (isFilter) filterMessages_.pop_back();
  --depth_;

  // The module may replace the globals or the parameter handle during the call; the host keeps
  // whatever it left for the next message.
  globalsField_ = message.d.globals;
  if (filter != nullptr) filter->parameters = message.parameters;
  // Only a top-level message sets the flag. A later Go() finds it false, since the go message
  // itself reset it, so each repeat is its own use.
  if (depth_ == 0) confirmedGetParameters_ = isGetParameters && status == kNoError;

  const std::string result = "< " + FormatStatus(status);
  Print(result);
  if (journal_.enabled()) journal_.Add(result);
  return status;
}

Status Host::Filter() {
  const Status status = Send(kAIFilterCaller, kAIFilterGetParametersSelector);
  // The go message is sent only when get-parameters answered 0.
  if (status != kNoError) return status;
  return Send(kAIFilterCaller, kAIFilterGoSelector);
}

Status Host::Unload() {
  const Status status = Send(kSPAccessCaller, kSPAccessUnloadSelector);
  // The file is unloaded whatever the message answered.
  module_.Unload();
  return status;
}

Status Host::Reload() {
  // When the module is still loaded, only the message is sent.
  if (!module_.loaded()) {
    std::string error;
    if (!module_.Load(module_.path(), &error, module_.entryName())) {
      Print("! cannot reload: " + error);
      return kNotAvailable;
    }
  }
  return Send(kSPAccessCaller, kSPAccessReloadSelector);
}

void Host::SendDuring(Op op, std::string caller, std::string selector, int64_t call) {
  nested_.push_back({op, std::move(caller), std::move(selector), call});
  // The flag lets Enter skip the scan of nested_ unless something is queued.
  nestedPending_ = true;
}

bool Host::MayNest(const std::string& caller) {
  return caller != kSPInterfaceCaller && caller != kSPAccessCaller;
}

void Host::SendNested(Op op) {
  for (size_t i = 0; i < nested_.size(); ++i) {
    // Enter has already counted this call, so an entry with call 3 matches the third call of op.
    // At most one queued message is sent per call.
    if (nested_[i].op != op || (nested_[i].call != 0 && nested_[i].call != CallCount(op))) continue;
    NestedMessage message = std::move(nested_[i]);
    // The entry is removed before sending, so a call of op inside the nested message cannot send
    // it again.
    nested_.erase(nested_.begin() + static_cast<std::ptrdiff_t>(i));
    nestedPending_ = !nested_.empty();
    // A life-cycle message refused here is dropped, not queued again.
    if (depth_ > 0 && !MayNest(message.caller)) {
      // Life-cycle messages never come inside another message: the module
      // may be mid-way through its suites, or about to free its globals.
      Print("! not sent: " + Quote(message.caller) + " " + Quote(message.selector) +
            " never arrives nested inside another message");
      return;
    }
    Send(message.caller, message.selector);
    return;
  }
}

Status Host::AcquireSuite(const char* name, int32_t version, const void** suite) {
  Status status = Enter(Op::AcquireSuite);
  // Acquisition faults are checked only after the operation-level rules let the call through.
  if (status == kNoError) status = faults_.CheckAcquisition(name);
  if (status == kNoError) {
    const void* found = FindSuite(name, version);
    if (found == nullptr) {
      status = kSuiteNotFound;
    } else {
      *suite = found;
      // Counts are keyed by name alone; the version plays no part in matching releases.
      ++acquisitions_[name];
    }
  }
  if (tracing()) Trace("AcquireSuite " + Quote(name) + " " + std::to_string(version) + " -> " + FormatStatus(status));
  return status;
}

Status Host::ReleaseSuite(const char* name, int32_t version) {
  Status status = Enter(Op::ReleaseSuite);
  if (status == kNoError) {
    auto it = acquisitions_.find(name);
    // A release with no matching acquisition answers kNotHeld, so the count never goes below zero.
    if (it == acquisitions_.end() || it->second == 0)
      status = kNotHeld;
    else
      --it->second;
  }
  if (tracing()) Trace("ReleaseSuite " + Quote(name) + " " + std::to_string(version) + " -> " + FormatStatus(status));
  return status;
}

Status Host::AllocateBlock(uint32_t size, const char* name, void** block) {
  Status status = Enter(Op::AllocateBlock);
  if (status == kNoError) {
    // Fresh memory is not cleared: fill it with a pattern that no handle
    // or count would hold, so that reading an unwritten field shows.
    const bool made = MadeInMemory([&] {
      // A zero size still allocates one byte, so every block has its own address to key blocks_;
      // the memset then writes nothing.
      auto memory = std::make_unique<char[]>(size ? size : 1);
      std::memset(memory.get(), 0xCD, size);
      blocks_[memory.get()] = Block{size, name ? name : ""};
      *block = memory.release();
    });
    if (!made) status = kMemoryFull;
  }
  if (tracing()) Trace("AllocateBlock " + std::to_string(size) + " " + Quote(name ? name : "") + " -> " + FormatStatus(status));
  return status;
}

Status Host::FreeBlock(void* block) {
  Status status = Enter(Op::FreeBlock);
  std::string name;
  if (status == kNoError) {
    auto it = blocks_.find(block);
    // An unknown or already freed pointer answers kNotHeld and nothing is deleted.
    if (it == blocks_.end()) {
      status = kNotHeld;
    } else {
      name = it->second.name;
      delete[] static_cast<char*>(block);
      blocks_.erase(it);
    }
  }
  if (tracing()) Trace("FreeBlock " + Quote(name) + " -> " + FormatStatus(status));
  return status;
}

Status Host::NewHandle(uint32_t size, MemoryHandle* handle) {
  Status status = Enter(Op::NewHandle);
  if (status == kNoError) {
    const bool made = MadeInMemory([&] {
      auto memory = std::make_unique<char[]>(size ? size : 1);
      std::memset(memory.get(), 0xCD, size);
      // Room is reserved before the master pointer is recorded, so the following push_back cannot
      // throw after handleMasters_ already holds the pointer. The capacity grows 0, 1, 3, 7.
      if (handleBlocks_.size() == handleBlocks_.capacity()) handleBlocks_.reserve(handleBlocks_.size() * 2 + 1);
      handleMasters_.push_back(memory.get());
      handleBlocks_.push_back(std::move(memory));  // cannot fail: room was made
      *handle = &handleMasters_.back();
    });
    if (!made) status = kMemoryFull;
  }
  if (tracing()) Trace("NewHandle " + std::to_string(size) + " -> " + FormatStatus(status));
  return status;
}

FilterRecord& Host::AddFilter(std::string name, std::string category, std::string title,
                              int32_t options) {
  // Filters added here are marked registered, so the first one added becomes the current filter.
  filters_.push_back(FilterRecord{std::move(name), std::move(category), std::move(title), options,
                                  nullptr, true});
  return filters_.back();
}

std::vector<std::string> Host::Leftovers() const {
  std::vector<std::string> left;
  for (const auto& [block, info] : blocks_)
    left.push_back("block " + Quote(info.name) + " of " + std::to_string(info.size) +
                   " bytes not freed");
  for (const auto& [suite, count] : acquisitions_)
    if (count != 0)
      left.push_back("suite " + Quote(suite) + " acquired " + std::to_string(count) +
                     (count == 1 ? " time" : " times") + " more than released");
  return left;
}

}  // namespace sim
