#pragma once
// Headless rendering: plays a file on virtual time and writes every presented screen as PNG
// files with a manifest (--frames) or as an animated GIF (--gif).
#include "reelo/playeroptions.h"

#include <QTextStream>

namespace reelo {

// Runs options (Run::Frames or Run::Gif) with PTN fonts from fontFolder and the date and
// time codes given; reports to out and err. Returns the process exit code.
int renderHeadless(const PlayerOptions& options, const QString& fontFolder, const QString& dateCode,
                   const QString& timeCode, QTextStream& out, QTextStream& err);

} // namespace reelo
