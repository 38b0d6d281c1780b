#pragma once

// A fencer's picture or a club's logo: the two kinds of picture the program
// keeps, each in a folder of its own.
enum class PictureKind
{
    FencerPicture,
    ClubLogo
};
