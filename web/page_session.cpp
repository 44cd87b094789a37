#include "web/page_session.h"

#include <utility>

#include "app/outputs/design_record.h"
#include "app/dialog/page_state.h"
#include "sim/export_json.h"
#include "sim/export_svg.h"
#include "web/linked_plugin.h"

// The page's side of the wait for the person's next action: returns 1 once
// the page has handed an action over (PageSession::Command), 0 when the
// person leaves the dialog to its default button. Unwinds to the page
// until then.
extern "C" __attribute__((import_module("env"), import_name("quillane_wait_action"))) int32_t
QuillaneWaitAction();

namespace web {

PageSession::PageSession(uint64_t seed) : seed_(seed) {
  LinkPlugin();
  auto host = std::make_unique<sim::Host>(log_);
  if (!host->LoadModule(kPluginPath, &error_)) return;
  host_ = std::move(host);
  host_->dialogs().SetDriver(this);
  host_->random().Seed(seed_);
  host_->Startup();
}

PageSession::~PageSession() {
  if (!host_) return;
  host_->Shutdown();
  host_->dialogs().SetDriver(nullptr);
}

void PageSession::Reply(int status, const std::string& message) {
  nlohmann::json reply;
  if (status == 200) reply["ok"] = true;
  else reply["error"] = message;
  reply["status"] = status;
  reply_ = reply.dump();
}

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
  if (command->kind == Kind::kAction) {
    if (!waiting_) {
      Reply(409, "no dialog is open");
      return CommandResult::kDone;
    }
    action_ = command->action;
    Reply(200, "");
    return CommandResult::kAction;
  }
  if (waiting_) {
    Reply(409, "a dialog is open: finish it first");
    return CommandResult::kDone;
  }
  Reply(200, "");
  switch (command->kind) {
    case Kind::kFilter:
      lastStatus_ = host_->Filter();
      break;
    case Kind::kApplyAgain:
      lastStatus_ = host_->Go();
      break;
    case Kind::kAbout:
      host_->About();
      break;
    // Edit > Undo, Redo and Clear, as the host's page has them: a step of
    // the document's history each.
    case Kind::kUndo:
      host_->document().UndoStep();
      break;
    case Kind::kRedo:
      host_->document().RedoStep();
      break;
    case Kind::kClear:
      host_->document().ClearArt();
      break;
    case Kind::kSeed:
      seed_ = command->seed;
      host_->random().Seed(seed_);
      break;
    case Kind::kSelectSymbol:
      if (!host_->document().SelectSymbol(command->symbol))
        Reply(400, "the document has no symbol " + std::to_string(command->symbol));
      break;
    case Kind::kQuit:
      Reply(400, "the page's session ends with the page");
      break;
    case Kind::kAction:
      break;
  }
  return CommandResult::kDone;
}

std::string PageSession::DialogsJson() {
  // Each dialog is numbered as it opens, so that the page tells a new one
  // from one it shows already.
  const auto& open = host_->dialogs().openDialogs();
  size_t kept = 0;
  while (kept < serials_.size() && kept < open.size() && serials_[kept].model == open[kept]) ++kept;
  serials_.resize(kept);
  while (serials_.size() < open.size()) serials_.push_back({open[serials_.size()], ++dialogSerial_});
  nlohmann::json dialogs = nlohmann::json::array();
  for (const OpenDialog& dialog : serials_) dialogs.push_back(app::dialog::DialogJson(*dialog.model, dialog.serial));
  return dialogs.dump();
}

std::optional<std::string> PageSession::Export(const std::string& format) {
  const sim::Design design = app::DesignOf(*host_, seed_, -1, nullptr);
  std::ostringstream out;
  if (format == "svg") sim::WriteSvg(host_->document(), out, &design);
  else if (format == "json") sim::WriteJson(host_->document(), out, &design);
  else return std::nullopt;
  return std::move(out).str();
}

std::optional<sim::UserAction> PageSession::Next(const sim::DialogModel&, sim::Host&) {
  waiting_ = true;
  action_.reset();
  const bool acted = QuillaneWaitAction() != 0;
  waiting_ = false;
  if (!acted || !action_) return std::nullopt;
  return std::exchange(action_, std::nullopt);
}

}  // namespace web
