/*
 * Tells whether the default-country box holds a real entry.
 */
#include "defaultcountry.h"

bool isDefaultCountryEntered(QStringView text)
{
    return !text.isEmpty() && text != kDefaultCountryDesignText;
}
