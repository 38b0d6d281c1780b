#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The texts a strip PC sends to its status port.
namespace statusdatagram {

// An announcement carries the strip PC's address: a text with three dots.
bool looksLikeAnnouncement(QStringView text);
// Only a real IPv4 address is taken as one; anything else could point the
// data connection at an arbitrary host name.
bool isUsableAddress(QStringView text);

// "++" + two ignored characters + the strip's data-folder path.
std::optional<QString> dataPath(QStringView text);
// "!!" + the call text.
std::optional<QString> callText(QStringView text);

inline constexpr auto kMedCall = u"Med to Strip";
inline constexpr auto kCancelMed = u"Cancel Med";
inline constexpr auto kTechCall = u"Tech to Strip";
inline constexpr auto kCancelTech = u"Cancel Tech";

} // namespace statusdatagram
