#pragma once

#include <QByteArrayView>

class SoundBank;
class StreamTarget;

// The three live-scoreboard messages of a strip's data stream: scores,
// touch lights and clock. Each decoder gets the message's whole fixed part
// (the stream decoder has checked its type and length) and writes into the
// slot's repeater, the slot tables and the grid, and plays its sound code.
// Without a repeater only the tables, the grid and the sounds change.
namespace scoreboard {

inline constexpr qsizetype kScoreboardMessageSize = 11;
inline constexpr qsizetype kTouchLightMessageSize = 5;
inline constexpr qsizetype kClockMessageSize = 10;

// The sound code that silences the hit sounds rather than playing one.
inline constexpr int kStopHitSoundsCode = 254;

void decodeScoreboardMessage(StreamTarget &target, SoundBank *bank, int slot, QByteArrayView message);
void decodeTouchLightMessage(StreamTarget &target, SoundBank *bank, int slot, QByteArrayView message);
void decodeClockMessage(StreamTarget &target, SoundBank *bank, int slot, QByteArrayView message);

} // namespace scoreboard
