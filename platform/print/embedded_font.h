#pragma once
// The monospace face of the printed text as a PDF written without cairo embeds it: the font
// file fontconfig gives for the face, as cairo's faces ask for it (so the print looks the same
// either way), embedded once per document as a TrueType program with the glyphs of code page
// 1250. The text is written in code page 1250 bytes: the font's own one-byte encoding maps
// each byte to its glyph, and its ToUnicode map gives the byte's character back to text
// extraction.
#include "platform/print/pdf_objects.h"

#include <array>
#include <memory>
#include <string>

class tEmbeddedFont {
public:
    // Null when the face cannot be embedded as it stands: no file, a file that cannot be read,
    // not TrueType outlines, a collection, or bold or slant that only the renderer makes up.
    static std::unique_ptr<tEmbeddedFont> Load(bool bold, bool italic);

    bool Bold() const { return IsBold; }
    bool Italic() const { return IsItalic; }
    double Ascent() const { return AscentEm; }    // above the baseline, in ems
    // What one character advances, in thousandths of an em, as "0" advances: the width the PDF
    // gives every code, so the text is placed by it.
    double Width() const { return Width1000; }
    // The byte written for a text byte: itself, or a blank where the face has no glyph for it or
    // it is a control character (neither draws anything, both advance).
    const std::array<unsigned char, 256>& Codes() const { return CodeOf; }
    // The font's objects, at the end of the document: fontObject was reserved for it.
    void Write(tPdfObjectWriter& pdf, int fontObject) const;

private:
    bool IsBold = false, IsItalic = false;
    std::string File;        // the TrueType program, cut down to the glyphs of the code page
    std::string PostScriptName;
    int UnitsPerEm = 1000;
    int Box[4] = {0, 0, 0, 0};  // the font's bounding box, in font units
    int Descender = 0;
    double AscentEm = 0.8, Width1000 = 600;
    std::array<unsigned char, 256> CodeOf{};
    std::array<unsigned, 256> GlyphOf{};  // by code; 0 for codes never written
    int Em(int units) const { return units * 1000 / UnitsPerEm; }
};
