#pragma once

#include <QImage>

// The pictures the program carries with it, drawn by code so no image files
// have to ship. Sizes and colour depths are those the repeater window and the
// replacement bitmaps expect.
namespace builtinpictures {

// Touch lights: bevelled rectangular lamps, 150 x 120 pixels.
QImage leftTouch(bool mirrored);   // red lamp, darker triangle pointing left (right when mirrored)
QImage rightTouch(bool mirrored);  // green lamp, darker triangle pointing right (left when mirrored)
QImage leftNoTouch(bool mirrored); // black lamp, outlined triangle pointing left (right when mirrored)
QImage rightNoTouch(bool mirrored);
QImage offTargetTouch(); // white lamp shading to grey
QImage noOffTarget();    // black lamp

QImage speaker();      // a loudspeaker box, 201 x 248
QImage mutedSpeaker(); // the loudspeaker crossed out by a red prohibition sign, 151 x 187

QImage foil();  // 130 x 29
QImage epee();  // 130 x 29
QImage saber(); // 130 x 30

QImage soundConfigButton(); // 48 x 48

} // namespace builtinpictures
