#pragma once
// Finishes of the fake device through the real window while a worker stores a 50,000-row
// participant list and then, once the window is quiet again, a 30,000-row federation race file
// (the rows served by a fake mdb-export): each finish must be stored within a second of being
// sent, the window's longest stall while the stores run must stay within 50 ms, and neither the
// storage alarm nor any box but the imports' own may appear. While each store holds the write
// lock, the official also takes a hand time and swaps two finish stamps: each must be stored
// within a second, without a box. A probe on a thread of its own reports how long the write lock
// was held at a stretch (at most 500 ms), and how many finishes arrived while it was.

class VelmorAppContext;
class Ziele;

// Prints the figures; a missed target or work gone wrong (told on stderr) fails `ziele`.
void finishes_beside_stores(VelmorAppContext &context, Ziele &ziele);
