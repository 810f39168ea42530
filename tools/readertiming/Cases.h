#pragma once

/** Plays inputs that stray from clean LTC at its nominal speed through the reader plug-in,
    offline and in real time, and prints what it sent as a table: see Cases.cpp.
*/
void measureCases (double seconds);

/** Plays at each rate a main LTC cut `cuts` times for a second beside a backup LTC through
    the reader plug-in, offline and in real time, and prints per output the frames lost or
    repeated: see Cases.cpp.
*/
void measureFailover (double seconds, int cuts);

/** Plays 25 fps LTC under white noise at several ratios of LTC to noise through the reader
    plug-in offline, and prints how much of it the regenerated LTC carries: see Cases.cpp.
*/
void measureNoise (double seconds);
