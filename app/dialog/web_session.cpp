#include "app/dialog/web_session.h"

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/dialog/page_state.h"
#include "app/dialog/symbol_upload.h"
#include "app/outputs/design_file.h"
#include "app/outputs/design_record.h"
#include "app/outputs/output_formats.h"
#include "record/dialog_items.h"
#include "sim/export_svg.h"
#include "sim/status_text.h"
#include "sim/utf8_text.h"

namespace app::dialog {
namespace {

using nlohmann::json;

// How long a request waits for the host thread before it is told the
// session is busy (a go run of millions of instances takes seconds).
constexpr auto kTaskWait = std::chrono::seconds(120);

constexpr int32_t kCancelItem = 2;

std::optional<sim::UserAction> CancelOf(const sim::DialogModel& dialog) {
  const sim::DialogItem* cancel = dialog.Item(kCancelItem);
  if (cancel != nullptr && cancel->kind == sim::ItemKind::kPushButton)
    return sim::UserAction{sim::UserAction::Kind::kClick, kCancelItem, 0, {}};
  return std::nullopt;  // the dialog manager presses the default button
}

// The reason the page's action does not fit the dialog, or empty. The
// check is the dialog manager's; the page is told in words of its own: the
// dialog is named by its caption, a button is a push button, and the page
// never moves a dialog.
std::string ActionRefusal(const sim::DialogModel& dialog, const sim::UserAction& action) {
  if (action.kind == sim::UserAction::Kind::kBounds) return "the page cannot move the dialog";
  const sim::ActionProblem problem = sim::CheckAction(dialog, action);
  using Problem = sim::ActionProblem::Kind;
  if (problem.kind == Problem::kNoItem)
    return "the dialog \"" + dialog.caption + "\" has no item " + std::to_string(problem.item);
  if (problem.kind == Problem::kWrongItem && problem.wanted == sim::ItemKind::kPushButton)
    return "item " + std::to_string(problem.item) + " is a " + sim::ItemKindName(problem.itemKind) +
           ", not a push button";
  return problem.Text();
}

}  // namespace

WebSession::Outcome WebSession::Outcome::Answer(Reply reply) { return {std::move(reply), std::nullopt, nullptr}; }

WebSession::Outcome WebSession::Outcome::Refused(int status, const std::string& message) {
  return Answer(Reply::Error(status, message));
}

WebSession::Outcome WebSession::Outcome::Changed(Reply reply) {
  return {std::move(reply), std::nullopt, nullptr, true};
}

WebSession::Outcome WebSession::Outcome::Act(const sim::UserAction& action) {
  return {Reply::Ok(), action, nullptr};
}

WebSession::Outcome WebSession::Outcome::Then(std::function<void()> work) {
  return {Reply::Ok(), std::nullopt, std::move(work)};
}

WebSession::WebSession(sim::Host& host, SessionOptions options)
    : host_(host), options_(std::move(options)), claim_(options_.disconnectTimeout),
      seed_(options_.seed),
      symbolSize_(options_.symbolSize) {}

WebSession::~WebSession() = default;

// --- the host thread ---

void WebSession::Run() {
  host_.dialogs().SetDriver(this);
  host_.random().Seed(seed_);
  const Status status = host_.Startup();
  lastStatus_ = sim::FormatStatus(status);
  Publish();
  while (!quit_) Serve(nullptr);
  busy_ = true;
  Publish();
  host_.Shutdown();
  host_.dialogs().SetDriver(nullptr);
  feed_.Finish();
  // Requests still queued are answered: the session is over.
  tasks_.Close(Reply::Error(503, "the session has ended"));
  Publish();
}

std::optional<sim::UserAction> WebSession::Next(const sim::DialogModel& dialog, sim::Host&) {
  busy_ = false;
  Publish();
  std::optional<sim::UserAction> action = Serve(&dialog);
  // The dialog's Shuffle draws again: here it takes a new seed, which the
  // seed box shows. Every preview an action makes starts right after the
  // seed, so that what the person sees is what OK makes.
  if (action && action->kind == sim::UserAction::Kind::kClick && action->item == kItemShuffle) {
    const sim::DialogItem* item = dialog.Item(kItemShuffle);
    if (item != nullptr && item->kind == sim::ItemKind::kPushButton && item->text == "Shuffle") {
      seed_ = NewSeed();
      Note("seed " + std::to_string(seed_));
    }
  }
  host_.random().Seed(seed_);
  return action;
}

std::optional<sim::UserAction> WebSession::Serve(const sim::DialogModel* dialog) {
  for (;;) {
    if (quit_) {
      if (dialog == nullptr) return std::nullopt;
      Note("the session ended: the dialog \"" + dialog->caption + "\" was cancelled");
      return CancelOf(*dialog);
    }
    // A page that took over from one that went away starts without that
    // page's dialog; with no dialog open there is nothing to cancel.
    if (dialog == nullptr) claim_.NoDialogOpen();
    if (dialog != nullptr && claim_.PageGone()) {
      Note("the page went away: the dialog \"" + dialog->caption + "\" was cancelled");
      return CancelOf(*dialog);
    }
    // The quit and a page gone are looked at again at least every 100 ms.
    const auto task = tasks_.Take(std::chrono::milliseconds(100));
    if (!task) continue;
    Outcome outcome = task->work(dialog);
    // The state a page reads after the reply already shows the host at work.
    if (outcome.action || outcome.then) {
      busy_ = true;
      Publish();
    } else if (outcome.changed) {
      Publish();
    }
    task->answer.set_value(outcome.reply);
    if (outcome.action) return outcome.action;
    if (outcome.then) {
      outcome.then();
      busy_ = false;
      Publish();
    }
  }
}

WebSession::Outcome WebSession::RunAction(const sim::DialogModel& dialog, const sim::UserAction& action) {
  const std::string why = ActionRefusal(dialog, action);
  if (!why.empty()) return Outcome::Refused(400, why);
  return Outcome::Act(action);
}

WebSession::Outcome WebSession::RunMenu(const Command& command) {
  using Kind = Command::Kind;
  switch (command.kind) {
    case Kind::kFilter:
      Note("");
      return Outcome::Then([this] { Finished("\"Quillane...\"", FilterFromSeed()); });
    case Kind::kApplyAgain:
      Note("");
      return Outcome::Then([this] { Finished("\"Apply again\"", host_.Go()); });
    case Kind::kAbout:
      return Outcome::Then([this] { host_.About(); });
    case Kind::kUndo:
    case Kind::kRedo:
    case Kind::kClear: {
      sim::Document& document = host_.document();
      const bool done = command.kind == Kind::kUndo   ? document.UndoStep()
                        : command.kind == Kind::kRedo ? document.RedoStep()
                                                      : document.ClearArt();
      ++edits_;
      const char* what = command.kind == Kind::kUndo ? "undo" : command.kind == Kind::kRedo ? "redo" : "clear";
      Note(!done                            ? std::string("nothing to ") + what
           : command.kind == Kind::kUndo    ? std::string("undone")
           : command.kind == Kind::kRedo    ? std::string("redone")
                                            : std::string("the document was cleared"));
      return Outcome::Changed();
    }
    case Kind::kSeed:
      seed_ = command.seed;
      host_.random().Seed(seed_);
      Note("seed " + std::to_string(seed_));
      return Outcome::Changed();
    case Kind::kSelectSymbol:
      if (!host_.document().SelectSymbol(command.symbol))
        return Outcome::Refused(400, "the document has no symbol " + std::to_string(command.symbol));
      ++edits_;
      Note("");
      return Outcome::Changed();
    case Kind::kQuit:
      Quit();
      return Outcome::Answer(Reply::Ok());
    case Kind::kAction:
      break;
  }
  return Outcome::Refused(400, "not a menu command");
}

void WebSession::Note(const std::string& message) { message_ = sim::ValidUtf8(message); }

uint64_t WebSession::NewSeed() {
  // Below a billion, as the seeds the command chooses from the clock, and
  // never the seed in use.
  std::uniform_int_distribution<uint64_t> pick(0, 999999999);
  uint64_t seed = pick(seeds_);
  while (seed == seed_) seed = pick(seeds_);
  return seed;
}

Status WebSession::FilterFromSeed() {
  // The dialog's previews draw from the random source in whatever order the
  // person works; the result is then made again by one generation right
  // after the seed, as quillane render makes it, so that the design the
  // page exports (its values and this seed) gives the same document.
  host_.random().Seed(seed_);
  const Status status = host_.Filter();
  if (status != kNoError) return status;
  host_.document().UndoChanges();
  host_.random().Seed(seed_);
  return host_.Go();
}

void WebSession::Finished(const std::string& what, Status status) {
  lastStatus_ = sim::FormatStatus(status);
  // A dialog cancelled because the page went away keeps that message.
  if (status == kCancelled && !message_.empty()) return;
  if (status == kNoError) Note("");
  else if (status == kCancelled) Note(what + ": the dialog was cancelled");
  else Note(what + " failed with status " + lastStatus_);
}

void WebSession::SyncDialogs() {
  // Number each dialog as it opens, so that the page tells a new one from
  // one it shows already.
  const auto& open = host_.dialogs().openDialogs();
  const auto same = [&](size_t i) {
    return serials_[i].model == open[i] && serials_[i].name == open[i]->name &&
           serials_[i].resourceId == open[i]->resourceId;
  };
  size_t kept = 0;
  while (kept < serials_.size() && kept < open.size() && same(kept)) ++kept;
  serials_.resize(kept);
  while (serials_.size() < open.size()) {
    const sim::DialogModel* model = open[serials_.size()];
    serials_.push_back({model, model->name, model->resourceId, ++dialogSerial_});
  }
}

void WebSession::Publish() {
  SyncDialogs();
  const sim::Document& document = host_.document();
  // The picture is made again only when the document may have changed.
  const std::string signature = std::to_string(document.art().size()) + "/" +
                                std::to_string(document.liveArtCount()) + "/" +
                                std::to_string(document.redrawCount()) + "/" +
                                std::to_string(document.layers().size()) + "/" +
                                std::to_string(document.symbols().size()) + "/" + std::to_string(edits_);
  std::shared_ptr<const std::string> picture;
  std::string pictureType;
  if (signature != pictureSignature_) {
    pictureSignature_ = signature;
    ++pictureVersion_;
    if (document.liveArtCount() > options_.canvasThreshold) {
      pictureKind_ = "canvas";
      pictureType = "application/octet-stream";
      picture = SharedText(CompactArt(document, frame_, &pictureCount_));
      // The page asks for the art its view shows, rather than taking
      // every instance with the state.
      auto canvas = std::make_shared<CanvasArt>(CanvasArt{picture, CentredBounds(document), pictureVersion_});
      std::lock_guard lock(canvasMutex_);
      canvas_ = std::move(canvas);
    } else {
      {
        std::lock_guard lock(canvasMutex_);
        canvas_.reset();
      }
      pictureKind_ = "svg";
      pictureType = "image/svg+xml";
      std::ostringstream svg;
      sim::WriteSvg(document, svg);
      SvgPictureSize(document, size_);
      picture = SharedText(svg.str());
      pictureCount_ = document.liveArtCount();
    }
  }

  // A large canvas picture's art is asked for by the page's view.
  const bool byView = pictureKind_ == "canvas" && pictureCount_ > kArtByViewAbove;
  json symbols = json::array();
  for (const sim::Symbol& symbol : document.symbols()) symbols.push_back(sim::ValidUtf8(symbol.name));
  json filters = json::array();
  for (const sim::FilterRecord& filter : host_.filters())
    if (filter.registered) filters.push_back({{"category", filter.category}, {"title", filter.title}});
  json dialogs = json::array();
  for (const OpenDialog& open : serials_) dialogs.push_back(DialogJson(*open.model, open.serial));

  json state = {{"busy", busy_},
                {"seed", std::to_string(seed_)},
                {"filters", std::move(filters)},
                {"dialogs", std::move(dialogs)},
                {"formats", FormatsJson()},
                {"message", message_},
                {"status", lastStatus_},
                {"document",
                 {{"instances", document.liveCount(sim::ArtKind::kInstance)},
                  {"groups", document.liveCount(sim::ArtKind::kGroup)},
                  {"layers", document.layers().size()},
                  {"symbols", std::move(symbols)},
                  {"symbolBounds", SymbolBoundsJson(document)},
                  {"selected", document.currentSymbol()},
                  {"history", HistoryJson(host_)}}},
                {"picture",
                 {{"version", pictureVersion_},
                  {"kind", pictureKind_},
                  {"count", pictureCount_},
                  {"byView", byView},
                  {"frame", {frame_[0], frame_[1], frame_[2], frame_[3]}},
                  {"size", {size_[0], size_[1]}}}}};
  feed_.Publish(std::move(state), busy_, pictureVersion_, std::move(picture), std::move(pictureType), !byView);
}

// --- any thread ---

Reply WebSession::Post(Work work) {
  std::optional<std::future<Reply>> reply = tasks_.Post(std::move(work));
  if (!reply) return Reply::Error(503, "the session has ended");
  if (reply->wait_for(kTaskWait) != std::future_status::ready)
    return Reply::Error(503, "the host is still busy; try again");
  return reply->get();
}

Reply WebSession::Claim(const std::string& client) {
  switch (claim_.Claim(client)) {
    case PageClaim::Result::kTaken: break;
    case PageClaim::Result::kBadClient: return Reply::Error(400, "a client id of 1 to 64 characters is needed");
    case PageClaim::Result::kInUse:
      return Reply::Error(409, "this session is in use by another page; close it there (or wait until it is gone)");
  }
  return Reply::Text(200, "application/json", JsonText(json{{"client", client}}));
}

bool WebSession::Owns(const std::string& client) { return claim_.Owns(client); }

Reply WebSession::State(uint64_t since, std::chrono::milliseconds wait, std::optional<uint64_t> pictureHeld) {
  claim_.PollStarted();
  Reply reply = feed_.Wait(since, wait, pictureHeld);
  claim_.PollEnded();
  return reply;
}

Reply WebSession::Picture() { return feed_.Picture(); }

Reply WebSession::View(const ArtView& view) {
  if (const std::string problem = ArtViewProblem(view); !problem.empty()) return Reply::Error(400, problem);
  std::shared_ptr<const CanvasArt> canvas;
  {
    std::lock_guard lock(canvasMutex_);
    canvas = canvas_;
  }
  if (!canvas) return Reply::Error(404, "the picture is not drawn on the canvas: it is an SVG picture");
  Reply reply = Reply::Text(200, "application/octet-stream", ViewArt(*canvas->compact, canvas->centred, view));
  reply.headers.emplace_back("X-Quillane-Picture-Version", std::to_string(canvas->version));
  return reply;
}

Reply WebSession::SymbolImage(int64_t index) {
  return Post([this, index](const sim::DialogModel*) -> Outcome {
    const auto& symbols = host_.document().symbols();
    if (index < 0 || index >= static_cast<int64_t>(symbols.size()))
      return Outcome::Refused(404, "the document has no symbol " + std::to_string(index));
    return Outcome::Answer(Reply::Text(200, "image/svg+xml", SymbolSvg(symbols[static_cast<size_t>(index)])));
  });
}

Reply WebSession::Submit(const Command& command) {
  return Post([this, command](const sim::DialogModel* dialog) -> Outcome {
    if (command.kind == Command::Kind::kAction) {
      if (dialog == nullptr) return Outcome::Refused(409, "no dialog is open");
      return RunAction(*dialog, command.action);
    }
    if (dialog != nullptr && command.kind != Command::Kind::kQuit)
      return Outcome::Refused(409, "the dialog \"" + dialog->caption + "\" is open: close it first");
    return RunMenu(command);
  });
}

Reply WebSession::Export(const std::string& name) {
  const OutputFormat* format = FindOutputFormat(name);
  if (format == nullptr) {
    std::string names;
    for (const OutputFormat& each : OutputFormats()) names += (names.empty() ? "" : ", ") + std::string(each.name);
    return Reply::Error(404, "no export \"" + name + "\": use " + names);
  }
  if (!format->writable) return Reply::Error(501, format->unwritable);
  return Post([this, format](const sim::DialogModel*) -> Outcome {
    // The exports record the design as quillane render's do: the values
    // the host keeps and the seed the random source was last given; the
    // pictures take render's defaults.
    sim::Design design = DesignOf(host_, seed_, -1, nullptr);
    design.symbolSize = symbolSize_;
    std::string note, error;
    std::ostringstream out;
    const sim::FileWriter writer = format->makeWriter({host_.document(), &design}, &note, &error);
    if (!writer || !writer(out, &error))
      return Outcome::Refused(500, std::string("the ") + format->label + " export cannot be made: " + error);
    Reply reply = Reply::Text(200, format->contentType, out.str());
    reply.fileName = std::string("quillane") + format->extension;
    return Outcome::Answer(std::move(reply));
  });
}

Reply WebSession::Upload(const std::string& fileName, const std::string& text) {
  if (!options_.readSymbol) return Reply::Error(501, "this build of quillane cannot read SVG files");
  const UploadName name = NameUpload(fileName);
  std::string why;
  auto symbols = options_.readSymbol(name.stem, text, &why);
  if (!symbols) return Reply::Error(400, name.file + ": " + why);
  return Post([this, file = name.file, symbols = std::move(*symbols)](const sim::DialogModel* dialog) -> Outcome {
    if (dialog != nullptr)
      return Outcome::Refused(409, "the dialog \"" + dialog->caption + "\" is open: close it first");
    const SymbolsAdded added = AddSymbols(host_.document(), file, symbols);
    ++edits_;
    Note(added.note);
    return Outcome::Changed(Reply::Text(200, "application/json", added.reply));
  });
}

Reply WebSession::SaveDesign() {
  return Post([this](const sim::DialogModel*) -> Outcome {
    sim::Design design = DesignOf(host_, seed_, -1, nullptr);
    design.symbolSize = symbolSize_;
    design.selected = static_cast<size_t>(std::max(host_.document().currentSymbol(), 0));
    Reply reply = Reply::Text(200, "application/json", DesignFileText(design, host_.document()));
    reply.fileName = kDesignFileName;
    return Outcome::Answer(std::move(reply));
  });
}

Reply WebSession::OpenDesign(const std::string& fileName, const std::string& text) {
  std::string name = fileName.empty() ? "design.json" : fileName;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string error;
  auto opened = ReadOpenedDesign(name, text, &error);
  if (!opened) return Reply::Error(400, error);
  return Post([this, name, opened = std::move(*opened)](const sim::DialogModel* dialog) -> Outcome {
    if (dialog != nullptr)
      return Outcome::Refused(409, "the dialog \"" + dialog->caption + "\" is open: close it first");
    std::string why;
    bool replaced = false;
    const bool made = app::OpenDesign(host_, opened, this, &why, &replaced);
    if (!replaced) return Outcome::Refused(400, name + ": " + why);
    ++edits_;
    seed_ = opened.design.seed;
    symbolSize_ = opened.design.symbolSize;
    host_.random().Seed(seed_);
    if (!made) {
      Note(name + ": " + why);
      return {Reply::Error(400, name + ": " + why), std::nullopt, nullptr, true};
    }
    Note("opened the design " + name + " (seed " + std::to_string(seed_) + ")");
    return Outcome::Changed();
  });
}

void WebSession::Quit() {
  quit_ = true;
  tasks_.Wake();
}

}  // namespace app::dialog
