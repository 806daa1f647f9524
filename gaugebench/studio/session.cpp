// The studio's live session (see session.h).
#include "gaugebench/studio/session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "gaugebench/render/mix_wav.h"
#include "gaugebench/scenario/scenario_writer.h"
#include "gaugebench/studio/live_hearing.h"
#include "gaugebench/studio/panel_model.h"
#include "gaugebench/studio/panel_picture.h"

namespace gaugebench {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Behind the clock by more than this (a slow machine, a debugger), the session starts its clock anew
// rather than rushing to catch up.
constexpr auto MOST_BEHIND = std::chrono::milliseconds(500);

const char* StateName(const SlotSound& sound) {
    if (!sound.playing) return "stopped";
    return sound.looping ? "looping" : "once";
}

// The panel as the page draws it: gauges with their areas, the variables the scripts read, the slots,
// the status variables.
Json PanelJson(const XmlPanel& panel, const ModuleConfig& config, const std::vector<std::string>& status,
               const std::string& notice) {
    Json gauges = Json::array();
    for (std::size_t g = 0; g < panel.gauges.size(); ++g) {
        const XmlPanel::Entry& entry = panel.gauges[g];
        Json areas = Json::array();
        for (const xmlgauge::MouseArea& area : entry.gauge.areas) {
            Json kinds = Json::array();
            for (const xmlgauge::ClickHandler& click : area.clicks)
                for (const std::string& kind : click.kinds) kinds.push_back(kind);
            areas.push_back({{"number", area.number},
                             {"tooltip", area.tooltip},
                             {"does", ClickEffect(area)},
                             {"kinds", kinds}});
        }
        gauges.push_back({{"index", g}, {"label", entry.label}, {"after", entry.afterModule}, {"areas", areas}});
    }
    Json variables = Json::array();
    for (const PanelVariable& v : PanelVariables(panel))
        variables.push_back(
            {{"name", v.name}, {"unit", v.unit}, {"low", v.low}, {"high", v.high}, {"gauges", v.gauges}});
    Json slots = Json::array();
    for (std::int32_t i = 0; i < config.SlotCount(); ++i)
        slots.push_back({{"index", i},
                         {"variable", config.Slot(i).varName},
                         {"wav", std::filesystem::path(config.Slot(i).wavePath).filename().string()}});
    return {{"type", "panel"}, {"gauges", gauges}, {"variables", variables},
            {"slots", slots},  {"status", status}, {"notice", notice}};
}

// The windows as the page draws them: each gauge's rectangle and its areas in the window's units.
Json PictureJson(const std::vector<PicturePane>& panes) {
    Json windows = Json::array();
    for (const PicturePane& pane : panes) {
        Json gauges = Json::array();
        for (const PictureGauge& g : pane.gauges) {
            Json areas = Json::array();
            for (const PictureArea& a : g.areas)
                areas.push_back({{"number", a.number}, {"x", a.x}, {"y", a.y}, {"w", a.width}, {"h", a.height}});
            gauges.push_back({{"name", g.name},
                              {"gauge", g.gauge},
                              {"sound", g.sound},
                              {"x", g.x},
                              {"y", g.y},
                              {"w", g.width},
                              {"h", g.height},
                              {"areas", areas}});
        }
        windows.push_back({{"name", pane.name},
                           {"bitmap", pane.bitmap},
                           {"width", pane.width},
                           {"height", pane.height},
                           {"gauges", gauges}});
    }
    return windows;
}

// An A: or C: variable's value in the unit the page shows it in; null for the clock's and for one
// nothing has set.
// A figure for the page; null where it has none (silence).
Json Finite(double value) { return std::isfinite(value) ? Json(std::round(value * 10) / 10) : Json(nullptr); }

Json SimNow(const xmlgauge::SimState& sim, const PanelVariable& v) {
    const auto found = sim.values.find(v.name);
    if (found == sim.values.end() || v.name.rfind("E:", 0) == 0) return nullptr;
    const xmlgauge::UnitInfo* unit = v.unit.empty() ? found->second.unit : xmlgauge::FindUnit(v.unit);
    const double value = unit != nullptr ? xmlgauge::FromBaseUnit(*unit, found->second.base) : found->second.base;
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

double VariableNow(const simhost::SimHost& host, const std::string& name) {
    const simhost::VariableId id = simhost::CheckVariable(host.variables, name);
    return id != 0 ? simhost::VariableValue(host.variables, id) : 0.0;
}

struct Live {
    Live(const Scenario& scenario, const SessionSetup& setup, StudioLink& link, StudioServer& server,
         std::shared_ptr<const ModuleConfig> config)
        : scenario(scenario), setup(setup), link(link), server(server), config(std::move(config)) {}

    const Scenario& scenario; // its events play at their times, before the page's at the same update
    std::size_t scripted = 0; // its events recorded so far
    const SessionSetup& setup;
    StudioLink& link;
    StudioServer& server;
    std::shared_ptr<const ModuleConfig> config;
    std::vector<std::string> status;           // the module's status variables
    const XmlPanel* panel = nullptr;           // known from the first update on
    std::vector<PanelVariable> shownVariables; // the page's sliders, in its order
    double speed = 1.0;
    Clock::time_point anchor = Clock::now();
    std::int32_t anchorUpdate = 0;
    std::vector<SessionLine> lines;
    bool acted = false; // an action in the current update
    std::vector<bool> audibleBefore;
    std::vector<bool> audibleNow;
    std::vector<FileHearing> files; // per slot, measured when it first sounds
    std::size_t keysSent = 0;
    std::int64_t findingsSent = -1;
    std::int32_t reached = 0;     // the last update run
    std::size_t replayed = 0;     // the actions of the session before the edit already given again
    std::int32_t replayUntil = 0; // until this update the session replays, unpaced and unseen

    bool Replaying(std::int32_t update) const { return update < replayUntil; }

    void Send(std::string message) { SendToPages(server, std::move(message), false); }

    void Pace(std::int32_t update) {
        const auto due = anchor + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                      (update - anchorUpdate) / (UPDATES_PER_SECOND * speed)));
        const auto now = Clock::now();
        if (now - due > MOST_BEHIND) {
            anchor = now;
            anchorUpdate = update;
        } else {
            std::this_thread::sleep_until(due);
        }
    }

    void Save(const std::string& name, std::int32_t update) {
        const std::filesystem::path path = std::filesystem::path(setup.outFolder) / (name + ".scn");
        const std::string text = SessionScenario(setup.header, lines, update);
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (file != nullptr && std::fclose(file) != 0) file = nullptr;
        if (written && file != nullptr)
            Send(Json{{"type", "saved"}, {"path", path.string()}, {"lines", lines.size()}}.dump());
        else
            Send(ErrorMessage("cannot write " + path.string()));
    }

    // A page's action as the scenario line that does it, and its event at this update.
    void Act(const PageCommand& command, std::int32_t update, std::vector<ScenarioEvent>& events) {
        std::string error;
        const std::string line = CommandLine(command, *panel, error);
        if (line.empty()) return Send(ErrorMessage(error));
        ActLine(line, update, events);
    }

    // An action's line as its event at this update, recorded; refused with the reason when the files
    // cannot take it (an area the edit removed).
    void ActLine(const std::string& line, std::int32_t update, std::vector<ScenarioEvent>& events) {
        std::string error;
        const ParsedScenario parsed = ParseScenario(line + "\n", "studio");
        if (!parsed.errors.empty() || parsed.scenario.events.size() != 1)
            return Send(
                ErrorMessage(line + ": " + (parsed.errors.empty() ? "not one event" : parsed.errors[0].message)));
        ScenarioEvent event = parsed.scenario.events[0];
        event.update = update;
        if (event.kind == EventKind::Click) {
            // A click the saved scenario could not make is refused here: a scenario's clicks must all
            // find their areas before it runs.
            std::size_t gauge = 0;
            const xmlgauge::MouseArea* area = nullptr;
            if (!ResolveClick(*panel, event, gauge, area, error)) return Send(ErrorMessage(line + ": " + error));
        }
        if (!acted) audibleBefore = audibleNow;
        acted = true;
        lines.push_back({update, line});
        events.push_back(std::move(event));
        // The page has the replayed actions in its log already.
        if (!Replaying(update)) Send(Json{{"type", "action"}, {"update", update}, {"line", line}}.dump());
    }

    // The actions before the edit that fall at this update (or before it, for one the first updates
    // could not take).
    void Replay(std::int32_t update, std::vector<ScenarioEvent>& events) {
        const std::vector<SessionLine>& actions = setup.soFar->actions;
        for (; replayed < actions.size() && actions[replayed].update <= update; ++replayed)
            ActLine(actions[replayed].command, update, events);
    }

    // The scenario's events of this update, which the run applies itself: recorded, and shown.
    void Scripted(std::int32_t update) {
        for (; scripted < scenario.events.size() && scenario.events[scripted].update <= update; ++scripted) {
            const std::string line = ScriptedLine(scenario.events[scripted]);
            if (!acted) audibleBefore = audibleNow;
            acted = true;
            lines.push_back({update, line, true});
            if (!Replaying(update))
                Send(Json{{"type", "action"}, {"update", update}, {"line", line}, {"scripted", true}}.dump());
        }
    }

    bool Before(std::int32_t update, std::vector<ScenarioEvent>& events) {
        if (setup.stop && setup.stop()) return false;
        Scripted(update);
        if (setup.soFar != nullptr && panel != nullptr) Replay(update, events);
        if (Replaying(update)) return true; // the page's commands wait until the session is back
        if (update == replayUntil && update > 0) {
            anchor = Clock::now();
            anchorUpdate = update;
        }
        Pace(update);
        std::vector<PageCommand> commands;
        if (panel != nullptr) {
            std::lock_guard<std::mutex> lock(link.mutex);
            commands.swap(link.commands);
        }
        for (const PageCommand& command : commands) {
            switch (command.kind) {
            case PageCommandKind::Speed:
                speed = command.speed;
                anchor = Clock::now();
                anchorUpdate = update;
                break;
            case PageCommandKind::Save:
                Save(command.name, update);
                break;
            default:
                Act(command, update, events);
            }
        }
        return true;
    }

    void Refused(const ScenarioEvent& event, const std::string& error) {
        // Not applied, so not recorded: the saved scenario would stop at it.
        for (auto it = lines.rbegin(); it != lines.rend() && it->update == event.update; ++it) {
            if (it->command == event.text) {
                lines.erase(std::next(it).base());
                break;
            }
        }
        Send(ErrorMessage(event.text + ": " + error));
    }

    void SendPanel(const XmlPanel& shown) {
        shownVariables = PanelVariables(shown);
        std::vector<std::string> bitmaps;
        Json message = PanelJson(shown, *config, status, setup.notice);
        message["windows"] = PictureJson(PanelPicture(setup.windows, shown, bitmaps));
        const std::string greeting = message.dump();
        {
            std::lock_guard<std::mutex> lock(link.mutex);
            link.greeting = greeting;
            link.bitmaps = std::move(bitmaps);
        }
        Send(greeting);
    }

    void After(const RunView& view) {
        if (panel == nullptr) {
            panel = &view.panel;
            SendPanel(view.panel);
        }
        reached = view.update;
        audibleNow.assign(view.slots.size(), false);
        for (std::size_t i = 0; i < view.slots.size(); ++i) audibleNow[i] = Audible(view.slots[i]);
        if (acted) {
            // What the action did: every slot whose state it changed, as the saved scenario expects it.
            for (std::size_t i = 0; i < audibleNow.size(); ++i) {
                if (i < audibleBefore.size() && audibleBefore[i] == audibleNow[i]) continue;
                lines.push_back(
                    {view.update, "expect slot " + std::to_string(i) + (audibleNow[i] ? " audible" : " silent")});
            }
            acted = false;
        }
        if (Replaying(view.update + 1)) return;
        SendTick(view);
        if (OpenPages(server) > 0 && view.frames != nullptr)
            SendToPages(server,
                        std::string(reinterpret_cast<const char*>(view.frames),
                                    FRAMES_PER_UPDATE * 2 * sizeof(std::int16_t)),
                        true);
    }

    void SendTick(const RunView& view) {
        const MixHearing mix = HearMix(view.record.mix, view.update);
        files.resize(view.slots.size());
        Json slots = Json::array();
        for (std::size_t i = 0; i < view.slots.size(); ++i) {
            const SlotSound& sound = view.slots[i];
            const bool audible = Audible(sound);
            const SoundSlot& slot = config->Slot(static_cast<std::int32_t>(i));
            if (audible && !files[i].measured) files[i] = HearFile(slot.wavePath);
            const SlotHearing heard = HearSlot(files[i], audible, sound.volume, mix);
            const double level = audible ? std::pow(10.0, sound.volume / 2000.0) : 0.0;
            slots.push_back({{"state", StateName(sound)},
                             {"volume", sound.volume},
                             {"pan", sound.pan},
                             {"value", VariableNow(view.host, slot.varName)},
                             {"level", level},
                             {"lufs", Finite(heard.loudness)},
                             {"fileClipped", heard.fileClipped},
                             {"mixClipped", heard.mixClipped}});
        }
        Json statusValues = Json::array();
        for (const std::string& name : status) statusValues.push_back(VariableNow(view.host, name));
        Json keys = Json::array();
        const std::vector<KeyEventRecord>& keyEvents = view.record.keyEvents;
        for (; keysSent < keyEvents.size(); ++keysSent)
            keys.push_back("K:" + keyEvents[keysSent].name + " " + NumberText(keyEvents[keysSent].argument));
        Json tick{{"type", "tick"}, {"update", view.update},  {"paused", view.paused}, {"speed", speed},
                  {"slots", slots}, {"status", statusValues}, {"keys", keys},          {"actions", lines.size()}};
        // The sliders follow the aircraft: each A: or C: variable's value in its unit, null for the others.
        Json values = Json::array();
        for (const PanelVariable& v : shownVariables) values.push_back(SimNow(view.panel.sim, v));
        tick["variables"] = values;
        tick["mix"] = {{"lufs", Finite(mix.momentary)}, {"clipped", mix.clipped}, {"clips", mix.clips}};
        std::int64_t findings = 0;
        for (const RunFinding& f : view.panel.findings) findings += f.count;
        // The findings when they change, at most once a second as their counts grow.
        if (findings != findingsSent && (findingsSent < 0 || view.update % UPDATES_PER_SECOND == 0)) {
            findingsSent = findings;
            Json list = Json::array();
            for (const RunFinding& f : view.panel.findings)
                list.push_back({{"code", f.code}, {"place", f.place}, {"message", f.message}, {"count", f.count}});
            tick["findings"] = list;
        }
        Send(tick.dump());
    }
};

} // namespace

bool RunStudioSession(const Scenario& scenario, RunOptions options, const SessionSetup& setup, StudioLink& link,
                      StudioServer& server, std::vector<std::string>& errors) {
    Live live(scenario, setup, link, server, options.config);
    if (setup.soFar != nullptr) live.replayUntil = setup.soFar->update;
    if (live.config) {
        live.status = {"fsx_sound_status", "vle_window_status"};
        if (live.config->module.volumeVarName[0] != '\0') live.status.push_back(live.config->module.volumeVarName);
        if (!live.config->StopVariable().empty()) live.status.push_back(live.config->StopVariable());
    }
    RunDriver driver;
    driver.before = [&live](std::int32_t update, std::vector<ScenarioEvent>& events) {
        return live.Before(update, events);
    };
    driver.refused = [&live](const ScenarioEvent& event, const std::string& error) { live.Refused(event, error); };
    driver.after = [&live](const RunView& view) { live.After(view); };
    options.driver = &driver;
    RunRecord record;
    const bool ran = RunScenario(scenario, options, record, errors);
    if (setup.soFar != nullptr && record.started) {
        // Kept for the next edit: the actions the files took, those an edit during the replay left
        // to come, and where the session got to.
        std::vector<SessionLine> kept;
        for (const SessionLine& line : live.lines)
            if (line.command.rfind("expect ", 0) != 0 && !line.scripted) kept.push_back(line);
        const std::vector<SessionLine>& before = setup.soFar->actions;
        kept.insert(kept.end(),
                    before.begin() + static_cast<std::ptrdiff_t>(std::min(live.replayed, before.size())),
                    before.end());
        setup.soFar->actions = std::move(kept);
        setup.soFar->update = std::max(live.reached, live.replayUntil);
    }
    return ran || record.started;
}

} // namespace gaugebench
