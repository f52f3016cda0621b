#pragma once
// Issue and receipt lines from the tab-separated text files that an outside production system
// leaves on a drive: the consumption file "vydejka.txt" and the numbered receipt files
// "prijem01.txt" .. "prijem99.txt". The files come from outside, maybe mid-write: each file is
// checked whole before a line is taken from it, and one bad line refuses the import with
// "Soubor <name>, řádek <n>: <reason>": a field missing, an item number the item register would
// not keep, a text longer than its field, a quantity that is missing, no figure or rounds to
// nothing. A quantity of 0 leaves its line out. Lines end in CR LF or LF; lines of blanks and
// tabs only and a final Ctrl+Z are skipped.

// "vydejka.txt" of the folder "\vydejka\" of the drive kept in par\Sklad.par (DiskBilaHmota) to
// =rm04.wrk, for the production-line collection; sets SKBIHM. False, after its message, when
// nothing may be generated: Esc at the date or the drive, a file that cannot be read or a bad
// line; =rm04.wrk is then deleted and no key is set.
bool ImportIssueLinesFromText();

// The receipt files of "h:\prijem\" to =rm09.wrk; sets SKPRIDF. False as above (Esc at the
// date, a file that cannot be read, a bad line); =rm09.wrk is then deleted and no key is set.
bool ImportReceiptLinesFromText();
