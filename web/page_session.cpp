/*
 * Runs the plug-in, linked into the program, inside a simulated host for the browser page, and
 * turns the page's commands into the host's work: filter runs, history steps, seeds, design files,
 * exports and the state the page draws. The session is also the host's dialog driver. When a
 * dialog needs the person, Next calls the page's import and unwinds; a later Command of kind
 * action stores the action and sets kAction, and Next takes it once the page resumes. waiting_ and
 * action_ link the two sides. The picture cache and edits_ link the commands to StateJson, and
 * seed_ decides every draw. host_ stays null when the plug-in cannot be loaded; the other methods
 * then must not be called.
 */
#include "web/page_session.h"

#if QUILLANE_HAVE_LIBXML2
#include "app/dialog/symbol_upload.h"
#endif

#include <algorithm>
#include <utility>

#include "app/dialog/page_state.h"
#include "app/outputs/design_file.h"
#include "app/outputs/design_record.h"
#include "record/dialog_items.h"
#include "sim/export_json.h"
#include "sim/export_svg.h"
#include "sim/status_text.h"
#include "sim/utf8_text.h"
#include "web/linked_plugin.h"

// The page's side of the wait for the person's next action: returns 1 once
// the page has handed an action over (PageSession::Command), 0 when the
// person leaves the dialog to its default button. Unwinds to the page
// until then.
extern "C" __attribute__((import_module("env"), import_name("quillane_wait_action"))) int32_t
QuillaneWaitAction();

namespace web {

// The plug-in is linked before the host loads it by path; host_ is set only after the load
// succeeds, so a null host_ with error_ marks a failed start. The random source is seeded before
// Startup.
PageSession::PageSession(uint64_t seed) : seed_(seed) {
  LinkPlugin();
  auto host = std::make_unique<sim::Host>(log_);
  if (!host->LoadModule(kPluginPath, &error_)) return;
  host_ = std::move(host);
  host_->dialogs().SetDriver(this);
  host_->random().Seed(seed_);
  statusText_ = sim::FormatStatus(host_->Startup());
}

// Shutdown runs while the session is still the driver; the driver is then cleared, so the host no
// longer points at this object.
PageSession::~PageSession() {
  if (!host_) return;
  host_->Shutdown();
  host_->dialogs().SetDriver(nullptr);
}

// Status 200 gives {"ok":true,"status":200} and drops the message; 409 with "no dialog is open"
// gives {"error":"no dialog is open","status":409}.
void PageSession::Reply(int status, const std::string& message) {
  nlohmann::json reply;
  if (status == 200) reply["ok"] = true;
  else reply["error"] = message;
  reply["status"] = status;
  reply_ = reply.dump();
}

// Checked in order: size, then parse, then whether the command fits the dialog state. Only a
// stored action returns kAction; every other path returns kDone with reply_ set.
CommandResult PageSession::Command(const std::string& text) {
  using Kind = app::dialog::Command::Kind;
  std::string error;
  if (text.size() > app::dialog::kMaxCommandBytes) {
    Reply(413, "the command is too long");
    return CommandResult::kDone;
  }
  const auto command = app::dialog::ParseCommand(text, &error);
  if (!command) {
    Reply(400, error);
    return CommandResult::kDone;
  }
  // An action is kept in action_ for Next, which reads it once the caller resumes the waiting
  // dialog.
  if (command->kind == Kind::kAction) {
    if (!waiting_) {
      Reply(409, "no dialog is open");
      return CommandResult::kDone;
    }
    action_ = command->action;
    Reply(200, "");
    return CommandResult::kAction;
  }
  // While a dialog waits, the host is still inside the call that opened it, so no other work may
  // start.
  if (waiting_) {
    Reply(409, "a dialog is open: finish it first");
    return CommandResult::kDone;
  }
  // The reply is set to success first; the kSelectSymbol and kQuit cases overwrite it with an
  // error.
  Reply(200, "");
  switch (command->kind) {
    case Kind::kFilter:
      Note("");
      Finished("\"Quillane...\"", FilterFromSeed());
      break;
    case Kind::kApplyAgain:
      Note("");
      Finished("\"Apply again\"", host_->Go());
      break;
    case Kind::kAbout:
      host_->About();
      break;
    // Edit > Undo, Redo and Clear, as the host's page has them: a step of
    // the document's history each.
    case Kind::kUndo:
    case Kind::kRedo:
    case Kind::kClear: {
      sim::Document& document = host_->document();
      // done is false when there is nothing to undo, redo or clear; edits_ is counted either way,
      // so StateJson rebuilds its picture.
      const bool done = command->kind == Kind::kUndo   ? document.UndoStep()
                        : command->kind == Kind::kRedo ? document.RedoStep()
                                                       : document.ClearArt();
      ++edits_;
      const char* what = command->kind == Kind::kUndo ? "undo" : command->kind == Kind::kRedo ? "redo" : "clear";
      Note(!done                             ? std::string("nothing to ") + what
           : command->kind == Kind::kUndo    ? std::string("undone")
           : command->kind == Kind::kRedo    ? std::string("redone")
                                             : std::string("the document was cleared"));
      break;
    }
    case Kind::kSeed:
      // Reseeding makes the next generation draw from the new seed.
      seed_ = command->seed;
      host_->random().Seed(seed_);
      Note("seed " + std::to_string(seed_));
      break;
    case Kind::kSelectSymbol:
      // An unknown symbol leaves edits_ and the note unchanged.
      if (!host_->document().SelectSymbol(command->symbol)) {
        Reply(400, "the document has no symbol " + std::to_string(command->symbol));
        break;
      }
      ++edits_;
      Note("");
      break;
    case Kind::kQuit:
      Reply(400, "the page's session ends with the page: close the page");
      break;
    // Actions were handled above; this case only covers the enum.
    case Kind::kAction:
      break;
  }
  return CommandResult::kDone;
}

std::string PageSession::DialogsJson() {
  // Each dialog is numbered as it opens, so that the page tells a new one
  // from one it shows already.
  const auto& open = host_->dialogs().openDialogs();
  // Keeps the serials of the longest leading run of dialogs that are still open in the same
  // places: with [A:1, B:2] held and [A, C] open, one is kept and C gets 3.
  size_t kept = 0;
  while (kept < serials_.size() && kept < open.size() && serials_[kept].model == open[kept]) ++kept;
  serials_.resize(kept);
  while (serials_.size() < open.size()) serials_.push_back({open[serials_.size()], ++dialogSerial_});
  nlohmann::json dialogs = nlohmann::json::array();
  for (const OpenDialog& dialog : serials_) dialogs.push_back(app::dialog::DialogJson(*dialog.model, dialog.serial));
  return dialogs.dump();
}

std::optional<std::string> PageSession::Export(const std::string& format) {
  // symbolSize_ comes from the last opened design; a format other than "svg" or "json" writes
  // nothing.
  sim::Design design = app::DesignOf(*host_, seed_, -1, nullptr);
  design.symbolSize = symbolSize_;
  std::ostringstream out;
  if (format == "svg") sim::WriteSvg(host_->document(), out, &design);
  else if (format == "json") sim::WriteJson(host_->document(), out, &design);
  else return std::nullopt;
  return std::move(out).str();
}

std::string PageSession::SaveDesign() {
  sim::Design design = app::DesignOf(*host_, seed_, -1, nullptr);
  design.symbolSize = symbolSize_;
  // A current symbol of -1 is saved as 0.
  design.selected = static_cast<size_t>(std::max(host_->document().currentSymbol(), 0));
  return app::DesignFileText(design, host_->document());
}

// A file that cannot be read, or an open that does not replace the document, leaves the session
// unchanged with a 400 reply. Once the document is replaced, the seed, symbol size and edit count
// follow the file even when opening then fails, which still answers 400.
void PageSession::OpenDesign(const std::string& fileName, const std::string& text) {
  if (waiting_) return Reply(409, "a dialog is open: finish it first");
  std::string name = fileName.empty() ? "design.json" : fileName;
  std::string error;
  const auto opened = app::ReadOpenedDesign(name, text, &error);
  if (!opened) return Reply(400, error);
  bool replaced = false;
  const bool made = app::OpenDesign(*host_, *opened, this, &error, &replaced);
  if (!replaced) return Reply(400, name + ": " + error);
  ++edits_;
  seed_ = opened->design.seed;
  symbolSize_ = opened->design.symbolSize;
  host_->random().Seed(seed_);
  if (!made) {
    Note(name + ": " + error);
    return Reply(400, name + ": " + error);
  }
  Note("opened the design " + name + " (seed " + std::to_string(seed_) + ")");
  Reply(200, "");
}

// The host calls this for each action a dialog needs. action_ is cleared first, so an action left
// from an earlier wait is not used. The result is empty when the person left the dialog to its
// default button or no action arrived.
std::optional<sim::UserAction> PageSession::Next(const sim::DialogModel& dialog, sim::Host&) {
  waiting_ = true;
  action_.reset();
  const bool acted = QuillaneWaitAction() != 0;
  waiting_ = false;
  std::optional<sim::UserAction> action;
  if (acted && action_) action = std::exchange(action_, std::nullopt);
  // The dialog's Shuffle draws again: here it takes a new seed, which the
  // seed box shows. Every preview an action makes starts right after the
  // seed, so that what the person sees is what OK makes.
  if (action && action->kind == sim::UserAction::Kind::kClick && action->item == kItemShuffle) {
    const sim::DialogItem* item = dialog.Item(kItemShuffle);
    // A new seed is taken only for a push button whose text is "Shuffle".
    if (item != nullptr && item->kind == sim::ItemKind::kPushButton && item->text == "Shuffle") {
      seed_ = NewSeed();
      Note("seed " + std::to_string(seed_));
    }
  }
  // Reseeded after every action, so each preview draws from the start of seed_.
  host_->random().Seed(seed_);
  return action;
}

// Notes are made valid UTF-8 because nlohmann::json's dump throws on invalid UTF-8.
void PageSession::Note(const std::string& message) { message_ = sim::ValidUtf8(message); }

uint64_t PageSession::NewSeed() {
  // Below a billion, as the seeds the command chooses from the clock, and
  // never the seed in use.
  std::uniform_int_distribution<uint64_t> pick(0, 999999999);
  // Draws again while the pick equals the seed in use, so Shuffle always changes the seed.
  uint64_t seed = pick(seeds_);
  while (seed == seed_) seed = pick(seeds_);
  return seed;
}

Status PageSession::FilterFromSeed() {
  // The dialog's previews draw from the random source in whatever order the
  // person works; the result is then made again by one generation right
  // after the seed, so that the design the page exports (its values and
  // this seed) gives the same document.
  host_->random().Seed(seed_);
  // A failed or cancelled filter returns its status without the second generation.
  const Status status = host_->Filter();
  if (status != kNoError) return status;
  host_->document().UndoChanges();
  host_->random().Seed(seed_);
  return host_->Go();
}

void PageSession::Finished(const std::string& what, Status status) {
  // Success clears the note; a cancel or failure names what was run, e.g. "\"Apply again\" failed
  // with status " and the formatted status.
  statusText_ = sim::FormatStatus(status);
  lastStatus_ = status;
  if (status == kNoError) Note("");
  else if (status == kCancelled) Note(what + ": the dialog was cancelled");
  else Note(what + " failed with status " + statusText_);
}

std::string PageSession::StateJson(uint64_t canvasThreshold) {
  using nlohmann::json;
  const sim::Document& document = host_->document();
  // The picture is made again only when the document may have changed.
  const std::string signature = std::to_string(document.art().size()) + "/" +
                                std::to_string(document.liveArtCount()) + "/" +
                                std::to_string(document.redrawCount()) + "/" +
                                std::to_string(document.layers().size()) + "/" +
                                std::to_string(document.symbols().size()) + "/" + std::to_string(edits_) + "/" +
                                std::to_string(canvasThreshold);
  if (signature != pictureSignature_) {
    pictureSignature_ = signature;
    // A new version tells the page to fetch the picture again.
    ++pictureVersion_;
    // More live art than the threshold gives the compact list: with a threshold of 5000, 5001
    // pieces give "canvas" and 5000 give "svg".
    if (document.liveArtCount() > canvasThreshold) {
      pictureKind_ = "canvas";
      picture_ = app::dialog::CompactArt(document, frame_, &pictureCount_);
      centred_ = app::dialog::CentredBounds(document);
    } else {
      pictureKind_ = "svg";
      std::ostringstream svg;
      sim::WriteSvg(document, svg);
      app::dialog::SvgPictureSize(document, size_);
      picture_ = std::move(svg).str();
      pictureCount_ = document.liveArtCount();
    }
  }

  json symbols = json::array();
  for (const sim::Symbol& symbol : document.symbols()) symbols.push_back(sim::ValidUtf8(symbol.name));
  json filters = json::array();
  // Only registered filters are listed.
  for (const sim::FilterRecord& filter : host_->filters())
    if (filter.registered) filters.push_back({{"category", filter.category}, {"title", filter.title}});
  // The formats of the command's output table, in its order: this page
  // writes the SVG and JSON exports itself and the PNG image from its own
  // drawing; a PDF page needs the command's writers.
  json formats = json::array({
      {{"name", "svg"}, {"label", "SVG"}, {"extension", ".svg"}, {"writable", true}},
      {{"name", "png"}, {"label", "PNG"}, {"extension", ".png"}, {"writable", true}},
      {{"name", "pdf"}, {"label", "PDF"}, {"extension", ".pdf"}, {"writable", false},
       {"unwritable", "PDF pages need the installed quillane command (quillane dialog or quillane render --pdf)"}},
      {{"name", "json"}, {"label", "JSON"}, {"extension", ".json"}, {"writable", true}},
  });

  // "busy" and "finished" are always false here; DialogsJson also renews the dialog serials as the
  // state is made.
  json state = {{"busy", false},
                {"seed", std::to_string(seed_)},
                {"filters", std::move(filters)},
                {"dialogs", json::parse(DialogsJson())},
                {"formats", std::move(formats)},
                {"message", message_},
                {"status", statusText_},
                {"document",
                 {{"instances", document.liveCount(sim::ArtKind::kInstance)},
                  {"groups", document.liveCount(sim::ArtKind::kGroup)},
                  {"layers", document.layers().size()},
                  {"symbols", std::move(symbols)},
                  {"symbolBounds", app::dialog::SymbolBoundsJson(document)},
                  {"selected", document.currentSymbol()},
                  {"history", app::dialog::HistoryJson(*host_)}}},
                {"picture",
                 {{"version", pictureVersion_},
                  {"kind", pictureKind_},
                  {"count", pictureCount_},
                  {"byView", pictureKind_ == "canvas" && pictureCount_ > app::dialog::kArtByViewAbove},
                  {"frame", {frame_[0], frame_[1], frame_[2], frame_[3]}},
                  {"size", {size_[0], size_[1]}}}},
                {"finished", false}};
  return app::dialog::JsonText(state);
}

void PageSession::AddSymbols(const std::string& fileName, const std::string& text) {
#if QUILLANE_HAVE_LIBXML2
  const app::dialog::UploadName name = app::dialog::NameUpload(fileName);
  std::string why;
  // The upload is read before the dialog check, so a file that cannot be read gets 400 even while
  // a dialog is open.
  const auto symbols = app::dialog::ReadUpload(name.stem, text, 0, &why);
  if (!symbols) return Reply(400, name.file + ": " + why);
  if (waiting_ && !serials_.empty())
    return Reply(409, "the dialog \"" + serials_.back().model->caption + "\" is open: close it first");
  const app::dialog::SymbolsAdded added = app::dialog::AddSymbols(host_->document(), name.file, *symbols);
  ++edits_;
  Note(added.note);
  // The reply is taken whole from AddSymbols, not built by Reply.
  reply_ = added.reply;
#else
  (void)text;
  Reply(501, fileName + ": adding symbols needs the installed quillane command (quillane dialog): "
                        "this page was built without an SVG reader");
#endif
}

std::optional<std::string> PageSession::ViewArt(const app::dialog::ArtView& view) const {
  // Only a canvas picture can be drawn per view, and only for a view ArtViewProblem accepts;
  // centred_ is from the last canvas picture.
  if (pictureKind_ != "canvas" || !app::dialog::ArtViewProblem(view).empty()) return std::nullopt;
  return app::dialog::ViewArt(picture_, centred_, view);
}

std::optional<std::string> PageSession::SymbolImage(int64_t index) {
  const auto& symbols = host_->document().symbols();
  // Negative and too-large indices both give no image.
  if (index < 0 || index >= static_cast<int64_t>(symbols.size())) return std::nullopt;
  return app::dialog::SymbolSvg(symbols[static_cast<size_t>(index)]);
}

}  // namespace web
