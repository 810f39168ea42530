#pragma once

/** Plays inputs that stray from clean LTC at its nominal speed through the reader plug-in,
    offline and in real time, and prints what it sent as a table: see Cases.cpp.
*/
void measureCases (double seconds);
