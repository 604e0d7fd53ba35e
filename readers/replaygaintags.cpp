// SPDX-License-Identifier: GPL-2.0-or-later
#include "readers/replaygaintags.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/model/integertext.h"

namespace scorch {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// A decimal number with an optional sign and a point or a comma: no exponent, no "inf".
std::optional<double> decimal(std::string_view text) {
  std::string number(text);
  for (char& c : number)
    if (c == ',') c = '.';
  std::size_t start = 0;
  if (!number.empty() && number[0] == '+') start = 1;
  const char* first = number.data() + start;
  const char* last = number.data() + number.size();
  if (first == last) return std::nullopt;
  bool digit = false;
  for (const char* p = first; p != last; ++p) {
    digit = digit || (*p >= '0' && *p <= '9');
    if (!((*p >= '0' && *p <= '9') || *p == '.' || (*p == '-' && p == first))) return std::nullopt;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (!digit || ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

enum class Item { TrackGain, TrackPeak, AlbumGain, AlbumPeak, R128Track, R128Album };

constexpr std::array<std::pair<std::string_view, Item>, 6> kItems = {{
    {"REPLAYGAIN_TRACK_GAIN", Item::TrackGain},
    {"REPLAYGAIN_TRACK_PEAK", Item::TrackPeak},
    {"REPLAYGAIN_ALBUM_GAIN", Item::AlbumGain},
    {"REPLAYGAIN_ALBUM_PEAK", Item::AlbumPeak},
    {"R128_TRACK_GAIN", Item::R128Track},
    {"R128_ALBUM_GAIN", Item::R128Album},
}};

std::optional<Item> itemOf(std::string_view name) {
  const std::string_view wanted = trimmed(name);
  for (const auto& [itemName, item] : kItems)
    if (sameName(itemName, wanted)) return item;
  return std::nullopt;
}

// The R128 gain of the reference difference: -18 LUFS is 5 dB above -23 LUFS.
constexpr double kR128ToReplayGainDb = 5.0;

}  // namespace

std::optional<double> parseTaggedGain(std::string_view text) {
  std::string_view t = trimmed(text);
  // loudgain's "-s l" writes LU, the same step as dB.
  if (t.size() >= 2 && (sameName(t.substr(t.size() - 2), "dB") || sameName(t.substr(t.size() - 2), "LU")))
    t = trimmed(t.substr(0, t.size() - 2));
  const std::optional<double> value = decimal(t);
  if (!value || std::fabs(*value) > kMostTaggedGainDb) return std::nullopt;
  return value;
}

std::optional<double> parseTaggedPeak(std::string_view text) {
  const std::optional<double> value = decimal(trimmed(text));
  if (!value || *value < 0.0 || *value > kHighestTaggedPeak) return std::nullopt;
  return value;
}

std::optional<double> parseR128Gain(std::string_view text) {
  const std::optional<std::int32_t> q78 = parseInt32(trimmed(text));
  if (!q78 || *q78 < -32768 || *q78 > 32767) return std::nullopt;
  return *q78 / 256.0 + kR128ToReplayGainDb;
}

bool ReplayGainItems::takes(std::string_view name) { return itemOf(name).has_value(); }

void ReplayGainItems::take(std::string_view name, std::string_view value) {
  const std::optional<Item> item = itemOf(name);
  if (!item) return;
  const auto fill = [](std::optional<double>& field, std::optional<double> parsed) {
    if (!field) field = parsed;
  };
  switch (*item) {
    case Item::TrackGain: fill(replayGain_.trackGainDb, parseTaggedGain(value)); break;
    case Item::TrackPeak: fill(replayGain_.trackPeak, parseTaggedPeak(value)); break;
    case Item::AlbumGain: fill(replayGain_.albumGainDb, parseTaggedGain(value)); break;
    case Item::AlbumPeak: fill(replayGain_.albumPeak, parseTaggedPeak(value)); break;
    case Item::R128Track: fill(r128TrackGainDb_, parseR128Gain(value)); break;
    case Item::R128Album: fill(r128AlbumGainDb_, parseR128Gain(value)); break;
  }
}

ReplayGainTags ReplayGainItems::tags() const { return replayGain_; }

ReplayGainTags ReplayGainItems::opusTags() const {
  if (!r128TrackGainDb_ && !r128AlbumGainDb_) return replayGain_;
  // R128 gains come without peaks; peaks stored beside them describe the same audio.
  ReplayGainTags tags;
  tags.trackGainDb = r128TrackGainDb_;
  tags.albumGainDb = r128AlbumGainDb_;
  if (r128TrackGainDb_) tags.trackPeak = replayGain_.trackPeak;
  if (r128AlbumGainDb_) tags.albumPeak = replayGain_.albumPeak;
  return tags;
}

}  // namespace scorch
