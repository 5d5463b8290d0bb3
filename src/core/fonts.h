#pragma once
// The fonts of every printed document (certificates and lists), loaded by the program from its
// resources and named explicitly in the documents, so a page looks and breaks the same whatever
// fonts the machine has. The files come from distribution packages at build time.

#include <QString>

namespace KovraFonts {

// The family of the certificates' plain lines ("DejaVu Sans") and of the lists ("DejaVu Sans Mono").
QString certificate();
QString list();

// Registers the resource fonts. The script fonts' packages name their families otherwise; a
// substitution keeps the program's names ("English Towne", "Playball") working. A file that does
// not load is logged; the documents then fall back to the system's fonts.
void register_fonts();

} // namespace KovraFonts
