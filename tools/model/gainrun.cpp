#include "tools/model/gainrun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <sys/stat.h>

#include "tools/model/gainapply.h"
#include "tools/model/gainstage.h"
#include "tools/model/loudnessrecord.h"

namespace scorch {

namespace {

std::string format(const char* pattern, auto... values) {
  const int size = std::snprintf(nullptr, 0, pattern, values...);
  std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
  std::snprintf(out.data(), out.size() + 1, pattern, values...);
  return out;
}

// What will be done to one file, and how to describe it.
std::string gainNote(const GainDecision& d, double truePeakCeilingDb) {
  if (d.loweredForTruePeak) return format(" (lowered to keep the true peak below %.1f dBTP)", truePeakCeilingDb);
  if (d.loweredForPeak) return " (lowered to keep the peak below full scale)";
  if (d.limiterEngaged) return " (limiter bends the peaks)";
  return {};
}

// The R128 figures behind a recommended gain.
std::string r128Note(const char* what, double lufs, double truePeak) {
  return format(" (EBU R128: %s%.2f LUFS, true peak %.2f dBTP)", what, lufs, factorToDb(truePeak));
}

constexpr const char* kGivenNote = " (given)";

// Runs `work(index)` for 0 .. count-1, up to `threads` at a time; `work` is called without
// the lock, `done(index)` with it.
template <typename Work, typename Done>
void sideBySide(std::size_t count, unsigned threads, Work work, Done done) {
  std::mutex lock;
  std::size_t next = 0;
  const auto worker = [&] {
    for (;;) {
      std::size_t index = 0;
      {
        const std::lock_guard guard(lock);
        if (next >= count) return;
        index = next++;
      }
      auto result = work(index);
      const std::lock_guard guard(lock);
      done(index, std::move(result));
    }
  };
  const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(count)));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
}

std::optional<std::pair<dev_t, ino_t>> fileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::make_pair(st.st_dev, st.st_ino);
}

}  // namespace

std::string gainFileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<FileLoudness> measureFiles(const std::vector<std::string>& paths, LoudnessStandard standard,
                                       unsigned threads,
                                       const std::function<void(std::size_t, const FileLoudness&)>& finished,
                                       const std::atomic<bool>* stop) {
  std::vector<FileLoudness> results(paths.size());
  sideBySide(
      paths.size(), threads, [&](std::size_t i) { return measureWavFile(paths[i], standard, stop); },
      [&](std::size_t i, FileLoudness measured) {
        results[i] = std::move(measured);
        if (finished) finished(i, results[i]);
      });
  return results;
}

std::vector<FilePeak> scanPeaks(const std::vector<std::string>& paths, unsigned threads,
                                const std::atomic<bool>* stop) {
  std::vector<FilePeak> results(paths.size());
  sideBySide(
      paths.size(), threads, [&](std::size_t i) { return scanWavPeak(paths[i], stop); },
      [&](std::size_t i, FilePeak peak) { results[i] = std::move(peak); });
  return results;
}

std::vector<std::string> distinctGainFiles(const std::vector<std::string>& files, const GainLineSink& say) {
  std::vector<std::string> out;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const std::string& f : files) {
    const auto identity = fileIdentity(f);
    if (identity && !seen.insert(*identity).second) {
      say("WaveGain: " + gainFileName(f) + " is named more than once; it is processed once.");
      continue;
    }
    out.push_back(f);
  }
  return out;
}

GainRunResult runGains(const WaveGainOptions& o, const std::vector<FileLoudness>& measured, unsigned threads,
                       const GainLineSink& say, const std::atomic<bool>* stop) {
  std::vector<GainInput> inputs(measured.size());
  for (std::size_t i = 0; i < measured.size(); ++i) inputs[i].measured = measured[i];
  return runGains(o, inputs, GivenGains{}, threads, say, stop);
}

GainRunResult runGains(const WaveGainOptions& o, const std::vector<GainInput>& inputs, const GivenGains& given,
                       unsigned threads, const GainLineSink& say, const std::atomic<bool>* stop) {
  const std::size_t total = o.files.size();
  GainRunResult result;
  result.files = total;
  std::vector<bool> failed(total, false);
  std::vector<bool> leftAlone(total, false);  // silent: nothing to bring to the reference
  std::vector<GainDecision> decisions(total);
  const auto fail = [&](std::size_t i, const std::string& problem) {
    failed[i] = true;
    say("WaveGain error: " + gainFileName(o.files[i]) + ": " + problem + ", left unchanged.");
  };
  const double sampleCeiling = ceilingFor(o.dither);
  const double truePeakCeiling = dbToFactor(o.truePeakCeilingDb);
  const auto decide = [&](double gainDb, const KnownPeaks& peaks) {
    return decideGain(gainDb, o.extraGainDb, peaks, o.limiter, sampleCeiling, truePeakCeiling);
  };
  const auto input = [&](std::size_t i) -> const GainInput* { return i < inputs.size() ? &inputs[i] : nullptr; };
  // The measurement of a file by the run's standard, or nothing after telling why.
  const auto measurementOf = [&](std::size_t i) -> const FileLoudness* {
    const GainInput* in = input(i);
    if (!in || !in->measured.has(o.standard)) {
      fail(i, in && !in->measured.ok && !in->measured.problem.empty() ? in->measured.problem : "not measured");
      return nullptr;
    }
    return &in->measured;
  };
  // The peaks a given gain goes with: its own, or the sample peak read from the file.
  const auto givenPeaks = [&](std::size_t i, const std::optional<double>& peak, KnownPeaks& peaks) {
    if (peak) {
      peaks.sample = std::max(peaks.sample, *peak);
      peaks.truePeak = std::max(peaks.truePeak.value_or(0.0), *peak);
      return true;
    }
    const GainInput* in = input(i);
    if (!in || !in->scanned || !in->scanned->ok) {
      fail(i, in && in->scanned && !in->scanned->problem.empty() ? in->scanned->problem : "its peak is not known");
      return false;
    }
    peaks.sample = std::max(peaks.sample, in->scanned->peak);
    return true;
  };
  const auto leaveAlone = [&](std::size_t i) { leftAlone[i] = true; };
  const bool r128 = o.standard == LoudnessStandard::EbuR128;

  const bool album = o.mode == GainMode::Album;
  if (album && given.album) {
    // The album's peak as given, or else the largest of its files' (given or read); a file
    // whose peak cannot be read is left out and left unchanged.
    KnownPeaks peaks;
    if (given.album->peak) {
      givenPeaks(0, given.album->peak, peaks);
    } else {
      for (std::size_t i = 0; i < total; ++i) {
        const GainInput* in = input(i);
        givenPeaks(i, in && in->given ? in->given->peak : std::nullopt, peaks);
      }
    }
    const GainDecision d = decide(given.album->gainDb, peaks);
    for (std::size_t i = 0; i < total; ++i) {
      if (failed[i]) continue;
      decisions[i] = d;
      say(format("Recommended Album Gain: %+6.2f dB  ", given.album->gainDb) + gainFileName(o.files[i]) + kGivenNote);
    }
  } else if (album && !r128) {
    // The album's loudness is that of all its measured files' blocks together.
    LoudnessHistogram albumHistogram;
    double albumPeak = 0.0;
    for (std::size_t i = 0; i < total; ++i) {
      const FileLoudness* m = measurementOf(i);
      if (!m) continue;
      albumHistogram.add(m->histogram);
      albumPeak = std::max(albumPeak, m->peak);
    }
    if (const std::optional<double> albumGainDb = albumHistogram.gainDb()) {
      const GainDecision d = decide(*albumGainDb, KnownPeaks{albumPeak, std::nullopt});
      for (std::size_t i = 0; i < total; ++i) {
        if (failed[i]) continue;
        decisions[i] = d;
        say(format("Recommended Album Gain: %+6.2f dB  ", *albumGainDb) + gainFileName(o.files[i]));
      }
    } else {
      for (std::size_t i = 0; i < total; ++i)
        if (!failed[i]) fail(i, "the album is too short to measure");
    }
  } else if (album) {
    // Gated over the blocks of all the album's files, as one file of all of them would be.
    std::vector<const R128Loudness*> parts;
    KnownPeaks peaks;
    std::uint64_t blocks = 0;
    for (std::size_t i = 0; i < total; ++i) {
      const FileLoudness* m = measurementOf(i);
      if (!m) continue;
      parts.push_back(&*m->r128);
      blocks += m->r128->blocks;
      peaks.sample = std::max(peaks.sample, m->r128->samplePeak);
      peaks.truePeak = std::max(peaks.truePeak.value_or(0.0), m->r128->truePeak);
    }
    if (const std::optional<double> lufs = r128IntegratedLoudness(parts)) {
      const double gain = r128GainDb(*lufs);
      const GainDecision d = decide(gain, peaks);
      for (std::size_t i = 0; i < total; ++i) {
        if (failed[i]) continue;
        decisions[i] = d;
        say(format("Recommended Album Gain: %+6.2f dB  ", gain) + gainFileName(o.files[i]) +
            r128Note("album ", *lufs, *peaks.truePeak));
      }
    } else {
      for (std::size_t i = 0; i < total; ++i) {
        if (failed[i]) continue;
        if (blocks == 0)
          fail(i, "the album is too short to measure");
        else
          leaveAlone(i);
      }
    }
  } else {
    for (std::size_t i = 0; i < total; ++i) {
      const GainInput* in = input(i);
      if (in && in->given) {
        KnownPeaks peaks;
        if (!givenPeaks(i, in->given->peak, peaks)) continue;
        decisions[i] = decide(in->given->gainDb, peaks);
        say(format("Recommended Track Gain: %+6.2f dB  ", in->given->gainDb) + gainFileName(o.files[i]) + kGivenNote);
        continue;
      }
      const FileLoudness* m = measurementOf(i);
      if (!m) continue;
      if (!r128) {
        const std::optional<double> gain = m->histogram.gainDb();
        if (!gain) {
          fail(i, "too short to measure");
          continue;
        }
        decisions[i] = decide(*gain, KnownPeaks{m->peak, std::nullopt});
        say(format("Recommended Track Gain: %+6.2f dB  ", *gain) + gainFileName(o.files[i]));
        continue;
      }
      const R128Loudness& r = *m->r128;
      const std::optional<double> lufs = r128IntegratedLoudness(r);
      if (!lufs) {
        if (r.blocks == 0)
          fail(i, "too short to measure (EBU R128 needs at least 0.4 s)");
        else
          leaveAlone(i);
        continue;
      }
      const double gain = r128GainDb(*lufs);
      decisions[i] = decide(gain, KnownPeaks{r.samplePeak, r.truePeak});
      say(format("Recommended Track Gain: %+6.2f dB  ", gain) + gainFileName(o.files[i]) +
          r128Note("", *lufs, r.truePeak));
    }
  }

  std::vector<ApplyJob> jobs;
  std::vector<std::size_t> jobFile;
  for (std::size_t i = 0; i < total; ++i) {
    if (failed[i]) continue;
    const std::string name = gainFileName(o.files[i]);
    if (leftAlone[i]) {
      say(std::string(o.apply ? "WaveGain left " : "WaveGain would leave ") + name +
          " as it is: nothing in it is louder than -70 LUFS");
      continue;
    }
    const GainDecision& d = decisions[i];
    if (!o.apply) {
      say(format("WaveGain would apply %+.2f dB to ", d.gainDb) + name + gainNote(d, o.truePeakCeilingDb));
      continue;
    }
    jobs.push_back(ApplyJob{o.files[i], d.factor, o.dither, d.limiterEngaged});
    jobFile.push_back(i);
  }
  if (!jobs.empty()) {
    applyGains(
        jobs, threads,
        [&](std::size_t j, const ApplyOutcome& outcome) {
          const std::size_t i = jobFile[j];
          const std::string name = gainFileName(o.files[i]);
          if (!outcome.ok)
            fail(i, outcome.problem);
          else if (outcome.untouched)
            say("WaveGain left " + name + " as it is: its samples would not change");
          else
            say(format("WaveGain applied %+.2f dB to ", decisions[i].gainDb) + name +
                gainNote(decisions[i], o.truePeakCeilingDb));
        },
        stop);
  }

  result.failures = static_cast<std::size_t>(std::count(failed.begin(), failed.end(), true));
  std::size_t givenCount = 0;
  for (std::size_t i = 0; i < total; ++i) {
    const GainInput* in = input(i);
    if (album ? given.album.has_value() : in && in->given) ++givenCount;
  }
  const char* plural = total == 1 ? "" : "s";
  if (result.failures > 0)
    say(format("WaveGain finished with errors: %zu of %zu file%s left unchanged.", result.failures, total, plural));
  else if (!o.apply && givenCount > 0)
    say(format("WaveGain analysis completed: %zu file%s, %zu with given gains, none changed.", total, plural,
               givenCount));
  else if (!o.apply)
    say(format("WaveGain analysis completed: %zu file%s measured, none changed.", total, plural));
  else if (album)
    say(format("WaveGain processing completed: %zu file%s, album gain %+.2f dB applied.", total, plural,
               total > 0 ? decisions[0].gainDb : 0.0));
  else
    say(format("WaveGain processing completed: %zu file%s.", total, plural));
  return result;
}

GainRunResult runWaveGainFiles(WaveGainOptions o, const GainList& list, unsigned threads, const GainLineSink& say) {
  o.files = distinctGainFiles(o.files, say);
  const std::size_t total = o.files.size();
  std::vector<GainInput> inputs(total);

  // The list's gains, matched to the files by the file itself where it exists, else by the
  // name as written.
  std::map<std::pair<dev_t, ino_t>, std::size_t> byIdentity;
  std::map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < total; ++i) {
    if (const auto identity = fileIdentity(o.files[i])) byIdentity.emplace(*identity, i);
    byName.emplace(o.files[i], i);
  }
  for (const GainList::Track& t : list.tracks) {
    std::optional<std::size_t> index;
    if (const auto identity = fileIdentity(t.file)) {
      if (const auto at = byIdentity.find(*identity); at != byIdentity.end()) index = at->second;
    } else if (const auto at = byName.find(t.file); at != byName.end()) {
      index = at->second;
    }
    if (!index) {
      say("WaveGain: the gain list names " + t.file + ", which is not among the files; its gain is not used.");
      continue;
    }
    if (!inputs[*index].given) inputs[*index].given = t.gain;
  }

  GivenGains given;
  const bool album = o.mode == GainMode::Album;
  if (album) given.album = list.album;
  // What has to be read: measurements where no gain is given, peaks where a given gain
  // comes without one.
  std::vector<std::size_t> toMeasure, toScan;
  for (std::size_t i = 0; i < total; ++i) {
    const std::optional<GivenGain>& own = inputs[i].given;
    if (album && given.album) {
      if (!given.album->peak && !(own && own->peak)) toScan.push_back(i);
    } else if (!album && own) {
      if (!own->peak) toScan.push_back(i);
    } else if (std::optional<FileLoudness> kept = readLoudnessRecord(o.files[i]); kept && kept->has(o.standard)) {
      // Measured already (the burn measures each decoded file as it is ready).
      inputs[i].measured = std::move(*kept);
    } else {
      toMeasure.push_back(i);
    }
  }
  std::vector<std::string> paths;
  for (const std::size_t i : toMeasure) paths.push_back(o.files[i]);
  std::vector<FileLoudness> fresh = measureFiles(paths, o.standard, threads);
  for (std::size_t j = 0; j < fresh.size(); ++j) inputs[toMeasure[j]].measured = std::move(fresh[j]);
  paths.clear();
  for (const std::size_t i : toScan) paths.push_back(o.files[i]);
  std::vector<FilePeak> peaks = scanPeaks(paths, threads);
  for (std::size_t j = 0; j < peaks.size(); ++j) inputs[toScan[j]].scanned = std::move(peaks[j]);

  const GainRunResult result = runGains(o, inputs, given, threads, say);
  // A rewritten file no longer fits its record.
  if (o.apply)
    for (const std::string& file : o.files) removeLoudnessRecord(file);
  return result;
}

}  // namespace scorch
