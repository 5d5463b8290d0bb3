#pragma once
// Participant files generated for the tests and the benchmark of the participant import.

#include <QByteArray>

namespace TeilnehmerFixtures {

// A semicolon-separated participant list of `rows` competitors (all different, years 1960 to
// 2019, clubs repeating), with a bib column ("Startnummer", bibs 1 to 9999) when `bibs`.
QByteArray generated_csv(int rows, bool bibs = false);

} // namespace TeilnehmerFixtures
