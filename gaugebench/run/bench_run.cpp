// The run loop of the bench (see bench_run.h).
#include "gaugebench/run/bench_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "gaugebench/render/mix_sinks.h"
#include "gaugebench/render/standin_audio.h"
#include "gaugebench/run/slot_observer.h"
#include "gaugebench/sound/analysis.h"
#include "gaugebench/sound/mix_meter.h"
#include "simhost/module_loader.h"
#include "simhost/panel_services.h"

namespace gaugebench {
namespace {

std::string Decibels(std::int32_t hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dB", hundredths / 100.0);
    return text;
}

std::string Describe(const SlotSound& sound) {
    if (!sound.loaded) return "no sound loaded";
    if (!sound.playing) return "not playing";
    std::string text = sound.looping ? "looping" : "playing once";
    text += sound.volume <= -10000 ? " at silence (-100 dB)" : " at " + Decibels(sound.volume);
    return text;
}

// The slot an expectation names: an index, or the name of a slot's variable.
bool ResolveSlot(const std::string& ref, const ModuleConfig& config, std::int32_t& slot) {
    if (!ref.empty() && ref.find_first_not_of("0123456789") == std::string::npos && ref.size() <= 3) {
        slot = std::stoi(ref);
        return slot < config.SlotCount();
    }
    for (std::int32_t i = 0; i < config.SlotCount(); ++i) {
        if (config.Slot(i).varName == ref) {
            slot = i;
            return true;
        }
    }
    return false;
}

// What an expectation asks for, naming a slot as the scenario does.
std::string ExpectedText(const Expectation& e) {
    if (e.kind == ExpectKind::Variable)
        return e.variable + " " + ComparisonText(e.comparison) + " " + NumberText(e.value);
    if (e.kind == ExpectKind::SlotVolume)
        return "slot " + e.slot + " volume " + ComparisonText(e.comparison) + " " + NumberText(e.value) + " %";
    return "slot " + e.slot + (e.kind == ExpectKind::SlotAudible ? " audible" : " silent");
}

ExpectationResult Check(const Expectation& e, std::int32_t slot, const SlotObserver& observer,
                        const simhost::SimHost& host) {
    ExpectationResult result;
    result.expectation = e;
    result.expected = ExpectedText(e);
    if (e.kind == ExpectKind::Variable) {
        const simhost::VariableId id = simhost::CheckVariable(host.variables, e.variable);
        // A variable nothing wrote reads 0, as a gauge reads it.
        const double value = id != 0 ? simhost::VariableValue(host.variables, id) : 0.0;
        result.found = e.variable + " = " + NumberText(value) + (id != 0 ? "" : " (never written: it reads 0)");
        result.passed = Compare(value, e.comparison, e.value);
        return result;
    }
    result.slot = slot;
    const SlotSound& sound = observer.now[static_cast<std::size_t>(slot)];
    if (e.kind == ExpectKind::SlotVolume) {
        // The inverse of the INI's percent: p becomes (p - 100) x 100 hundredths of a decibel.
        const double percent = 100.0 + sound.volume / 100.0;
        result.found = "slot " + e.slot +
                       (sound.loaded ? " volume " + NumberText(percent) + " % (" + Describe(sound) + ")"
                                     : " has no sound loaded");
        result.passed = sound.loaded && Compare(percent, e.comparison, e.value);
        return result;
    }
    result.found = "slot " + e.slot + " " + Describe(sound);
    result.passed = Audible(sound) == (e.kind == ExpectKind::SlotAudible);
    return result;
}

// An expectation due after the run stopped: never checked, so neither passed nor failed.
ExpectationResult NotReached(const Expectation& e, std::int32_t slot, std::int32_t stopUpdate) {
    ExpectationResult result;
    result.expectation = e;
    result.reached = false;
    result.slot = slot;
    result.expected = ExpectedText(e);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", UpdateSeconds(stopUpdate));
    result.found = std::string("not reached: the run stopped at ") + seconds + " s";
    return result;
}

void ApplyEvent(const ScenarioEvent& event, simhost::SimHost& host, bool& paused) {
    switch (event.kind) {
    case EventKind::SetVariable:
        simhost::SetVariableByName(host.variables, event.variable, event.value, simhost::WRITER_SCENARIO);
        break;
    case EventKind::KeyEvent:
        simhost::FireKeyEvent(event.keyId, event.keyValue);
        break;
    case EventKind::Pause:
        paused = true;
        break;
    case EventKind::Resume:
        paused = false;
        break;
    case EventKind::Window:
        host.window260 = static_cast<SINT32>(event.value);
        break;
    case EventKind::SetSimVariable:
    case EventKind::Click:
    case EventKind::Ramp:
    case EventKind::Hold:
    case EventKind::Release:
        break; // the panel's XML gauges and the aircraft take these
    }
}

void ExtendMute(std::vector<MuteSpan>& mutes, MuteCause cause, std::int32_t update) {
    for (auto it = mutes.rbegin(); it != mutes.rend(); ++it) {
        if (it->cause != cause) continue;
        if (it->end == update) {
            it->end = update + 1;
            return;
        }
        break;
    }
    mutes.push_back({update, update + 1, cause});
}

// Stop-all as the trace shows it: the module setting the stop variable back to 0 after a request.
void MarkStopAll(RunRecord& record) {
    const simhost::VariableId stop = simhost::CheckVariable(record.variables, record.config->StopVariable());
    if (stop == 0) return;
    for (const simhost::VariableChange& c : record.variables.trace) {
        if (c.id == stop && c.writer == simhost::WRITER_MODULE && c.newValue == 0.0 && c.oldValue > 0.0)
            record.marks.push_back({c.update, MarkKind::StopAll, "stop all", 0});
    }
}

std::string Absolute(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

// One run between its stages: what Prepare sets up, each update uses and Finish takes apart. Members
// clean up after themselves in reverse order, whichever stage the run ends in: the module is unloaded,
// the sinks are closed, and the working folder is left last.
struct Run {
    struct ResolvedClick {
        std::size_t gauge = 0;
        const xmlgauge::MouseArea* area = nullptr;
    };
    // The host stops telling the observer of its calls once the module is gone.
    struct ObserverGuard {
        ~ObserverGuard() { simhost::TheHost().observer = nullptr; }
    };
    // Unloads the module (its de-init routine first) unless Finish did.
    struct ModuleHolder {
        simhost::GaugeModule module;
        ~ModuleHolder() { simhost::UnloadGaugeModule(module); }
    };

    Run(const Scenario& scenario, const RunOptions& options, RunRecord& record)
        : scenario(scenario), options(options), record(record) {}

    const Scenario& scenario;
    const RunOptions& options;
    RunRecord& record;
    const StandInAudioApi* audio = nullptr;
    SimulatorFolder folder;
    std::vector<std::int32_t> slotOf; // per expectation: the slot it names, or -1
    XmlPanel panel;
    std::vector<ResolvedClick> clicks; // per scenario event
    MixSinks sinks;
    sound::MixMeter meter{MIX_RATE};
    SlotObserver observer;
    ObserverGuard observerGuard;
    ModuleHolder loaded;
    std::size_t nextEvent = 0;
    std::size_t nextExpectation = 0;
    bool paused = false;
    std::chrono::steady_clock::time_point loopStart;
    std::vector<ScenarioEvent> driven; // the driver's events of the current update
};

// Everything before the first update: the stand-in's clock, the folder, the module's slots, the
// scenario's slots and clicks checked, the panel's gauges, the sinks, the module loaded and brought up
// (connect, after install, after initialise). False with the reasons when the run cannot start.
bool PrepareRun(Run& run, std::vector<std::string>& errors) {
    RunRecord& record = run.record;
    const Scenario& scenario = run.scenario;
    std::string error;
    run.audio = FindStandInAudio(error);
    if (run.audio == nullptr) {
        errors.push_back(error);
        return false;
    }
    // Time in the mix moves only as the bench renders it, whatever the machine's speed.
    run.audio->setManualClock(true);

    if (!run.folder.Enter(run.options.root, error)) {
        errors.push_back(error);
        return false;
    }
    record.config = run.options.config ? run.options.config : ReadModuleConfig(run.options.parameters);
    const ModuleConfig& config = *record.config;
    record.iniPath = config.module.iniPath;
    if (!config.iniFound) {
        // Said first: every slot name the scenario uses then fails for this one reason.
        std::error_code ec;
        const std::string folder = std::filesystem::current_path(ec).string();
        record.warnings.insert(
            record.warnings.begin(),
            (IsBareName(record.iniPath)
                 ? "the INI '" + record.iniPath +
                       "' is a bare file name, which Windows looks up in the Windows "
                       "directory, not in the simulator's folder " +
                       folder
                 : "the INI file '" + record.iniPath + "' is not in the simulator's folder " + folder) +
                ": the module runs with " + std::to_string(config.SlotCount()) +
                " slots of default names and sounds");
    }

    // Every slot an expectation names must exist before anything runs.
    run.slotOf.assign(scenario.expectations.size(), -1);
    for (std::size_t i = 0; i < scenario.expectations.size(); ++i) {
        const Expectation& e = scenario.expectations[i];
        if (e.kind == ExpectKind::Variable) continue;
        if (!ResolveSlot(e.slot, config, run.slotOf[i])) {
            errors.push_back(FormatScenarioError(
                scenario.fileName,
                {e.slotAt, "no slot '" + e.slot + "' in " + record.iniPath + " (" +
                               std::to_string(config.SlotCount()) + " slots" +
                               (config.iniFound ? ")" : ", of defaults: the module does not find that file)")}));
        }
    }
    if (!errors.empty()) return false;

    simhost::ResetHost();
    simhost::SimHost& host = simhost::TheHost();

    // The panel's XML gauges, each a writer of its own; every click must find its area before
    // anything runs.
    run.panel.host = &host;
    run.panel.keyEvents = &record.keyEvents;
    for (const auto& [name, value] : scenario.modelSettings)
        if (const xmlgauge::ModelSetting* setting = xmlgauge::FindModelSetting(name))
            run.panel.model.settings.*setting->field = value;
    if (!LoadXmlPanel(run.options.gauges, run.panel, errors)) return false;
    for (XmlPanel::Entry& entry : run.panel.gauges) {
        entry.writer = simhost::AddWriter(host.variables, entry.label);
        if (run.options.coverage) xmlgauge::StartCounting(entry.gauge);
    }
    run.clicks.resize(scenario.events.size());
    for (std::size_t i = 0; i < scenario.events.size(); ++i) {
        const ScenarioEvent& e = scenario.events[i];
        if (e.kind == EventKind::Click &&
            !ResolveClick(run.panel, e, run.clicks[i].gauge, run.clicks[i].area, error))
            errors.push_back(FormatScenarioError(scenario.fileName, {e.place, error}));
    }
    if (!errors.empty()) return false;

    std::vector<std::string> slotVariables;
    for (std::int32_t i = 0; i < config.SlotCount(); ++i) slotVariables.push_back(config.Slot(i).varName);
    StartObserving(run.observer, run.audio, slotVariables);
    host.observer = ObservePanelCall;
    host.observerContext = &run.observer;
    for (std::int32_t i = 0; i < config.SlotCount(); ++i) record.lanes.push_back({&config.Slot(i), false, {}});
    for (const ScenarioEvent& event : scenario.events)
        record.marks.push_back({event.update, MarkKind::ScenarioEvent, event.text, event.place.line});

    simhost::GaugeModule& module = run.loaded.module;
    if (!simhost::LoadGaugeModule(record.modulePath, simhost::Panels(), run.options.parameters, module, error)) {
        errors.push_back(error);
        return false;
    }
    // The sinks open last of all that may refuse the run: a refused run leaves no mix file behind.
    if (!OpenMixSinks(run.sinks, record.wavPath, run.options.live, error)) {
        errors.push_back(error);
        return false;
    }
    record.started = true;
    simhost::ServeGauge(module, PANEL_SERVICE_CONNECT_TO_WINDOW);
    simhost::ServeGauge(module, PANEL_SERVICE_POST_INSTALL);
    simhost::ServeGauge(module, PANEL_SERVICE_POST_INITIALIZE);
    run.loopStart = std::chrono::steady_clock::now();
    return true;
}

// Where lcov finds a gauge: its file, or for a gauge of a CAB file the CAB's path with the member's
// name after it ("/aircraft/panel/X.CAB/member.xml").
std::string CoveragePath(const GaugeFileOption& option) {
    if (!option.hasText) return option.path;
    const std::size_t colon = option.source.find(':');
    return option.path + "/" + (colon == std::string::npos ? option.source : option.source.substr(colon + 1));
}

// What the run exercised: each gauge file once, however many windows show it (their counts added),
// and the slots with what they received.
RunCoverage CoverageOf(const Run& run) {
    const ModuleConfig& config = *run.record.config;
    std::vector<std::string> soundVariables;
    for (std::int32_t i = 0; i < config.SlotCount(); ++i) soundVariables.push_back(config.Slot(i).varName);
    const std::vector<std::string> slotVariables = soundVariables;
    if (config.SlotCount() > 0) soundVariables.push_back(config.StopVariable());
    RunCoverage coverage;
    coverage.counted = true;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < run.panel.gauges.size(); ++i) {
        const xmlgauge::Gauge& gauge = run.panel.gauges[i].gauge;
        if (std::find(files.begin(), files.end(), gauge.file) != files.end()) continue;
        files.push_back(gauge.file);
        xmlgauge::Gauge merged;
        const xmlgauge::Gauge* counted = &gauge;
        for (std::size_t j = i + 1; j < run.panel.gauges.size(); ++j) {
            if (run.panel.gauges[j].gauge.file != gauge.file) continue;
            if (counted == &gauge) {
                merged = gauge;
                counted = &merged;
            }
            xmlgauge::AddCounts(merged.counts, run.panel.gauges[j].gauge.counts);
        }
        const GaugeFileOption* option = i < run.options.gauges.size() ? &run.options.gauges[i] : nullptr;
        coverage.gauges.push_back(
            GaugeCoverageOf(*counted, option ? CoveragePath(*option) : gauge.file, soundVariables));
        if (option != nullptr && option->hasText)
            coverage.gauges.back().member = option->source.substr(option->source.find(':') + 1);
    }
    coverage.slots = SlotCoverageOf(slotVariables, run.observer.commands);
    return coverage;
}

// Under --strict the first finding ends the run: true with it as the error.
bool StrictStop(const Run& run, std::string& error) {
    if (!run.options.strict || run.panel.findings.empty()) return false;
    const RunFinding& first = run.panel.findings.front();
    error = first.place + ": " + first.message + " [" + first.code + "] (--strict)";
    return true;
}

// Whether the aircraft takes the event: a ramp, hold or release, or a key event of the aircraft.
bool DrivesAircraft(const ScenarioEvent& event) {
    return event.kind == EventKind::Ramp || event.kind == EventKind::Hold || event.kind == EventKind::Release ||
           (event.kind == EventKind::KeyEvent && event.keyId == 0 && !event.variable.empty());
}

// An event of the live driver: clicks resolved as they come; what cannot be applied is told to the
// driver and the run goes on.
void ApplyDrivenEvent(Run& run, const ScenarioEvent& event) {
    std::string error;
    if (event.kind == EventKind::SetSimVariable) {
        if (!SetSimVariable(run.panel, event, error)) run.options.driver->refused(event, error);
    } else if (DrivesAircraft(event)) {
        if (!DriveSimVariable(run.panel, event, error)) run.options.driver->refused(event, error);
    } else if (event.kind == EventKind::Click) {
        std::size_t gauge = 0;
        const xmlgauge::MouseArea* area = nullptr;
        if (!ResolveClick(run.panel, event, gauge, area, error))
            run.options.driver->refused(event, error);
        else if (!AreaTakesClick(*area, event.clickKind))
            run.options.driver->refused(event, "the area has no " + event.clickKind + " click");
        else
            ClickXmlGauge(run.panel, gauge, *area, event);
    } else {
        ApplyEvent(event, simhost::TheHost(), run.paused);
    }
}

// The update's share of the mix: its loudness, and whether it reached full scale.
void MeasureMix(Run& run, std::int32_t update, const std::int16_t* frames) {
    MixMeasures& mix = run.record.mix;
    const sound::MixMeasure measure = run.meter.Add(frames, FRAMES_PER_UPDATE);
    mix.momentary.push_back(measure.momentary);
    if (std::isfinite(measure.momentary) &&
        (mix.loudestUpdate < 0 || measure.momentary > mix.momentary[static_cast<std::size_t>(mix.loudestUpdate)]))
        mix.loudestUpdate = update;
    if (measure.fullScaleSamples == 0) return;
    if (mix.clips.empty() || mix.clips.back().end != update) mix.clips.push_back({update, update, 0, {}});
    mix.clips.back().end = update + 1;
    mix.clips.back().samples += measure.fullScaleSamples;
}

// One update: the scenario's lines of it, the gauges before the module, token 604's tick unless
// paused, the module's update, the gauges after it, the update's share of the mix into the sinks, the
// expectations due. False with the error that ends the run.
bool RunUpdate(Run& run, std::int32_t update, std::string& error) {
    const Scenario& scenario = run.scenario;
    RunRecord& record = run.record;
    simhost::SimHost& host = simhost::TheHost();
    host.variables.update = update;
    run.panel.update = update;
    for (; run.nextEvent < scenario.events.size() && scenario.events[run.nextEvent].update == update;
         ++run.nextEvent) {
        const ScenarioEvent& event = scenario.events[run.nextEvent];
        if (event.kind == EventKind::SetSimVariable || DrivesAircraft(event)) {
            const bool set = event.kind == EventKind::SetSimVariable ? SetSimVariable(run.panel, event, error)
                                                                     : DriveSimVariable(run.panel, event, error);
            if (!set) {
                error = FormatScenarioError(scenario.fileName, {event.place, event.text + ": " + error});
                return false;
            }
        } else if (event.kind == EventKind::Click) {
            const Run::ResolvedClick& click = run.clicks[run.nextEvent];
            // A click of a kind the area does not take does nothing in the simulator; the author hears of it.
            if (!AreaTakesClick(*click.area, event.clickKind)) {
                record.warnings.push_back(FormatScenarioError(
                    scenario.fileName,
                    {event.place, event.text + ": " + run.panel.gauges[click.gauge].label + ": mouse area " +
                                      std::to_string(click.area->number) + " has no " + event.clickKind +
                                      " click; it did nothing"}));
                continue;
            }
            ClickXmlGauge(run.panel, click.gauge, *click.area, event);
            if (StrictStop(run, error)) {
                error = FormatScenarioError(scenario.fileName, {event.place, event.text + ": " + error});
                return false;
            }
        } else {
            ApplyEvent(event, host, run.paused);
        }
    }
    for (const ScenarioEvent& event : run.driven) ApplyDrivenEvent(run, event);
    // The aircraft moves on from what the scenario gave it, before the gauges read it.
    if (run.options.model) {
        const auto start = std::chrono::steady_clock::now();
        StepAircraft(run.panel, run.paused);
        record.modelSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The panel's XML gauges listed before the sound gauge run before the module; their faults are
    // findings, which end the run only under --strict.
    if (StrictStop(run, error)) return false;
    RunXmlGauges(run.panel, false);
    if (StrictStop(run, error)) return false;
    // Token 604 follows the simulator's tick, which stands still while it is paused.
    if (!run.paused) host.frameClock += 1.0;
    run.observer.update = update;
    simhost::ServeGauge(run.loaded.module, PANEL_SERVICE_PRE_UPDATE);
    ObserveUpdate(run.observer, update, record.lanes);
    RunXmlGauges(run.panel, true);
    if (StrictStop(run, error)) return false;
    // The simulation's time at an update: the updates before it that the simulator ran.
    if (!run.paused) ++run.panel.simulatedUpdates;
    if (run.paused) ExtendMute(record.mutes, MuteCause::Paused, update);
    if (!host.soundOn) ExtendMute(record.mutes, MuteCause::SoundOff, update);

    std::int16_t* out = MixSinkRoom(run.sinks);
    const bool rendered = run.audio->render(out, FRAMES_PER_UPDATE) == FRAMES_PER_UPDATE;
    const bool written = rendered && WriteMixSinks(run.sinks, out, error);
    record.frames += FRAMES_PER_UPDATE;
    record.updates = update + 1;
    if (!rendered) error = "the software DirectSound left its manual clock; the mix would not be deterministic";
    if (!written) return false;
    MeasureMix(run, update, out);
    if (run.options.driver != nullptr)
        run.options.driver->after({update, run.paused, run.panel, run.observer.now, host, out, record});

    for (; run.nextExpectation < scenario.expectations.size() &&
           scenario.expectations[run.nextExpectation].update == update;
         ++run.nextExpectation) {
        record.results.push_back(Check(scenario.expectations[run.nextExpectation], run.slotOf[run.nextExpectation],
                                       run.observer, host));
    }
    return true;
}

// After the run: the mix's whole figures, the slots sounding where it clipped, and each slot's file
// measured and its loudness as heard. In the simulator's folder, where the WAV paths lead.
void FinishMeasures(Run& run) {
    RunRecord& record = run.record;
    record.mix.integrated = run.meter.Integrated();
    record.mix.truePeak = run.meter.TruePeak();
    for (MixClip& clip : record.mix.clips)
        for (std::size_t i = 0; i < record.lanes.size(); ++i)
            for (const SlotSpan& span : record.lanes[i].spans)
                if (span.first < clip.end && span.end > clip.first) {
                    clip.slots.push_back(static_cast<std::int32_t>(i));
                    break;
                }
    for (SlotLane& lane : record.lanes) {
        if (!lane.loaded || lane.spans.empty()) continue;
        sound::Samples samples;
        std::string error;
        if (!sound::ReadSamples(lane.slot->wavePath, samples, error)) continue;
        lane.sound = sound::AnalyseSound(samples);
        const sound::SoundAnalysis& a = lane.sound;
        lane.fileLoudness = a.loudness;
        lane.truePeak = a.truePeak;
        // Power weighted by time: a volume in hundredths of a decibel is a power of 10^(v/1000).
        double power = 0;
        double updates = 0;
        for (const SlotSpan& span : lane.spans) {
            if (span.volume <= -10000) continue; // silence: not heard
            power += (span.end - span.first) * std::pow(10.0, span.volume / 1000.0);
            updates += span.end - span.first;
        }
        if (std::isfinite(a.loudness) && power > 0)
            lane.heardLoudness = a.loudness + 10.0 * std::log10(power / updates);
    }
}

// Where the mix clipped, as findings of the run beside the gauges' own: the slots sounding then in the
// message, so that stretches of the same slots group as one finding with their times as its places;
// the count is the samples at full scale.
void AddMixFindings(RunRecord& record) {
    for (const MixClip& clip : record.mix.clips) {
        std::string slots;
        for (std::size_t k = 0; k < clip.slots.size(); ++k)
            slots += std::string(k == 0                       ? ""
                                 : k + 1 == clip.slots.size() ? " and "
                                                              : ", ") +
                     record.lanes[static_cast<std::size_t>(clip.slots[k])].slot->varName;
        char place[96];
        std::snprintf(place, sizeof place, "mix %.3f s to %.3f s (%.3f s)", UpdateSeconds(clip.first),
                      UpdateSeconds(clip.end), UpdateSeconds(clip.end - clip.first));
        RunFinding finding;
        finding.code = "mix-clipped";
        finding.place = place;
        finding.message = "the mix reached full scale with " + (slots.empty() ? std::string("no slot") : slots) +
                          " sounding: their sum was louder than 16 bits hold, heard as distortion";
        finding.firstUpdate = clip.first;
        finding.count = static_cast<std::int64_t>(clip.samples);
        record.findings.push_back(std::move(finding));
    }
}

// After the last update (or the one that failed): the mix completed before the module's de-init, the
// module unloaded, and what it left behind reported.
bool FinishRun(Run& run, std::vector<std::string>& errors) {
    RunRecord& record = run.record;
    simhost::SimHost& host = simhost::TheHost();
    bool ok = true;
    std::string error;
    if (!FinishMixSinks(run.sinks, error)) {
        errors.push_back(error);
        ok = false;
    }
    record.loopSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.loopStart).count();
    host.variables.update = record.updates;
    simhost::UnloadGaugeModule(run.loaded.module);
    host.observer = nullptr;
    if (!host.keyHandlers.empty())
        record.warnings.push_back("the module left " + std::to_string(host.keyHandlers.size()) +
                                  " key event handler(s) registered after its de-init routine");
    if (host.unexpectedCalls > 0)
        record.warnings.push_back("the module called " + std::to_string(host.unexpectedCalls) +
                                  " panel service(s) that a sound gauge has no use for");
    if (run.audio->liveBuffers() > 0)
        record.warnings.push_back("the module left " + std::to_string(run.audio->liveBuffers()) +
                                  " sound buffer(s) alive after its de-init routine");
    for (const std::string& warning : SimVariableWarnings(run.panel)) record.warnings.push_back(warning);
    FinishMeasures(run);
    record.findings = run.panel.findings;
    AddMixFindings(record);
    for (const RunFinding& f : record.findings)
        record.marks.push_back({f.firstUpdate, MarkKind::Finding, f.code + " " + f.place, 0});
    for (const KeyEventRecord& k : record.keyEvents) {
        const auto writer = static_cast<std::size_t>(k.writer);
        record.marks.push_back(
            {k.update, MarkKind::KeyEvent,
             "K:" + k.name + " " + NumberText(k.argument) + " from " +
                 (writer < host.variables.writers.size() ? host.variables.writers[writer] : "?"),
             0});
    }
    record.variables = host.variables;
    MarkStopAll(record);
    if (run.options.coverage) record.coverage = CoverageOf(run);
    return ok;
}

} // namespace

bool RunScenario(const Scenario& scenario, const RunOptions& options, RunRecord& record,
                 std::vector<std::string>& errors) {
    record = RunRecord{};
    record.scenario = scenario;
    record.modulePath = Absolute(options.modulePath);
    record.wavPath = Absolute(options.wavPath);
    Run run(scenario, options, record);
    if (!PrepareRun(run, errors)) return false;
    bool ok = true;
    std::string error;
    for (std::int32_t update = 0; update < scenario.endUpdate && ok; ++update) {
        run.driven.clear();
        if (options.driver != nullptr && !options.driver->before(update, run.driven)) break;
        ok = RunUpdate(run, update, error);
        if (!ok) {
            errors.push_back(error);
            record.stop = {true, update, error};
        }
        if (ok && options.progress) options.progress(update + 1, scenario.endUpdate);
    }
    for (; record.stop.stopped && run.nextExpectation < scenario.expectations.size(); ++run.nextExpectation)
        record.results.push_back(NotReached(scenario.expectations[run.nextExpectation],
                                            run.slotOf[run.nextExpectation], record.stop.update));
    return FinishRun(run, errors) && ok;
}

} // namespace gaugebench
