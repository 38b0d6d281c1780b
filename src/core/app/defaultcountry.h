#pragma once

#include <QStringView>

inline constexpr auto kDefaultCountryDesignText = u"Default Country";

// A default country counts as entered when its box holds neither nothing nor
// its design text; only then may "Use" stay ticked.
bool isDefaultCountryEntered(QStringView text);
