// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/pdf/sign/producer_pdfs.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/shell_run.h"

namespace producers {
namespace {

// Turns a Producer into a PDF by writing a small source document into a work folder and running
// the real tool on it through the shell. Make looks the result up in its cache and otherwise hands
// MakeOne a new folder; MakeOne picks the source text and command line, and Produce checks the
// tools, runs the command and judges the outcome. The result travels back as a Made with one of
// path, missing or error filled in. Command lines are built as text, so folder and file names must
// contain no single quote, which would end the quoting early.
std::string Q(const std::string& text) { return "'" + text + "'"; }

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before any tool is started on it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Asks the shell itself, so the lookup follows the PATH that a command run through RunShell sees.
// The exit status is the answer; the printed path is discarded.
bool Installed(const std::string& tool) {
  return RunShell("command -v " + Q(tool) + " >/dev/null").status == 0;
}

// Three pages of prose; the page text is what the signing tests compare.
const char kTex[] = R"(\documentclass[a4paper]{article}
\begin{document}
\section{Contrato de servicios}
Importe a pagar: 100 EUR al mes, por adelantado.
\newpage
Segunda p\'agina: condiciones de pago.
\newpage
Tercera p\'agina: firmas de las partes.
\end{document}
)";

// A flat ODF text document; `body` goes inside office:text.
std::string Fodt(const std::string& body, bool a4TwoCentimetres = false) {
  // Writer's default page for Spain and most of the world: A4, 2 cm margins.
  const std::string layout = a4TwoCentimetres ? R"(  <style:page-layout style:name="pm1">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm"
    fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
  </style:page-layout>
)"
                                              : "";
  // The page layout takes effect only through a master page naming it, so both pieces are present
  // or both are empty. "pm1" must match in the two, and ODF wants the master styles after the
  // automatic styles, hence two separate insertions below.
  const std::string master =
      a4TwoCentimetres
          ? R"( <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
)"
          : "";
  // The body is inserted unescaped: it must be well-formed XML and use only the namespace prefixes
  // declared here. The graphic style "gr1" is defined for the form bodies, whose draw:control
  // elements refer to it.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:form="urn:oasis:names:tc:opendocument:xmlns:form:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:ooo="http://openoffice.org/2004/office"
 xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0"
 xmlns:dom="http://www.w3.org/2001/xml-events" xmlns:xforms="http://www.w3.org/2002/xforms"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:text-properties style:font-name="DejaVu Sans" fo:font-size="12pt"/>
  </style:default-style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="gr1" style:family="graphic">
   <style:graphic-properties style:vertical-pos="top" style:vertical-rel="baseline"/>
  </style:style>
)" + layout +
         R"( </office:automatic-styles>
)" + master +
         R"( <office:body><office:text>
)" + body +
         R"(
 </office:text></office:body>
</office:document>
)";
}

// Shared by Writer and WriterPdfA, so those two PDFs differ through the export filter and not
// through their text.
const char kLetter[] = R"(  <text:h text:outline-level="1">Contrato de arrendamiento</text:h>
  <text:p>Importe a pagar: 100 EUR al mes.</text:p>
  <text:p>El arrendatario firma en Madrid, a dieciocho de diciembre.</text:p>)";

// Writer's form controls, placed near the top so the default stamp (lower
// left) does not cover them.
// Prose that fills an A4 page and runs onto a second: the first page's
// text reaches its bottom margin, where the default stamp goes.
std::string FullPageText() {
  std::string body = R"(  <text:h text:outline-level="1">Contrato de prestación de servicios</text:h>
)";
  // With 2 cm margins an A4 page leaves 25.7 cm, about 728 points, for text. A clause of some 170
  // characters cannot fit one 17 cm line at 12 points, so 40 clauses take at least 80 lines, or
  // 960 points, and must spill over. Lowering the count or shortening the clause can lose the full
  // first page.
  for (int i = 1; i <= 40; ++i) {
    body += "  <text:p>Cláusula " + std::to_string(i) +
            ". El prestador se obliga a realizar los trabajos descritos en el anexo con la diligencia "
            "debida, y el cliente a pagar el precio pactado en los plazos acordados.</text:p>\n";
  }
  return body;
}

// A control is declared once in office:forms and placed by a draw:control whose draw:control
// attribute repeats its id, so "control1" and "control2" must agree in both places. Here the
// fields already carry values: a name in the text field and a ticked checkbox.
const char kForm[] = R"(  <office:forms form:automatic-focus="false" form:apply-design-mode="false">
   <form:form form:name="Solicitud" form:apply-filter="true" form:command-type="table"
    form:control-implementation="ooo:com.sun.star.form.component.Form">
    <form:text form:name="nombre" form:control-implementation="ooo:com.sun.star.form.component.TextField"
     xml:id="control1" form:id="control1" form:current-value="Ana Ruiz Gil"/>
    <form:checkbox form:name="acepto" form:control-implementation="ooo:com.sun.star.form.component.CheckBox"
     xml:id="control2" form:id="control2" form:label="Acepto las condiciones" form:current-state="checked"
     form:state="checked"/>
   </form:form>
  </office:forms>
  <text:h text:outline-level="1">Solicitud de alta</text:h>
  <text:p>Nombre: <draw:control text:anchor-type="as-char" draw:z-index="0" draw:style-name="gr1"
   svg:width="7cm" svg:height="0.8cm" draw:control="control1"/></text:p>
  <text:p><draw:control text:anchor-type="as-char" draw:z-index="1" draw:style-name="gr1"
   svg:width="7cm" svg:height="0.8cm" draw:control="control2"/></text:p>)";

// The form a citizen gets from an administration, as hyperref makes it.
const char kTexForm[] = R"(\documentclass[a4paper]{article}
\usepackage{hyperref}
\begin{document}
\section*{Solicitud}
\begin{Form}
\TextField[name=Nombre,width=8cm]{Nombre:}\par\medskip
\TextField[name=DNI,width=4cm,maxlen=9]{DNI:}\par\medskip
\CheckBox[name=Acepto]{Acepto las condiciones}\par\medskip
\ChoiceMenu[name=Provincia,combo,width=5cm]{Provincia:}{Madrid,Sevilla,Valencia}\par
\end{Form}
\end{document}
)";

// The same form without a current value or a checked state, plus a list box with three options.
// Each new control needs its own id, a matching draw:control and a further z-index.
const char kEmptyForm[] = R"(  <office:forms form:automatic-focus="false" form:apply-design-mode="false">
   <form:form form:name="Solicitud" form:apply-filter="true" form:command-type="table"
    form:control-implementation="ooo:com.sun.star.form.component.Form">
    <form:text form:name="nombre" form:control-implementation="ooo:com.sun.star.form.component.TextField"
     xml:id="control1" form:id="control1"/>
    <form:checkbox form:name="acepto" form:control-implementation="ooo:com.sun.star.form.component.CheckBox"
     xml:id="control2" form:id="control2" form:label="Acepto las condiciones"/>
    <form:listbox form:name="provincia" form:control-implementation="ooo:com.sun.star.form.component.ListBox"
     xml:id="control3" form:id="control3" form:size="3">
     <form:option form:value="Madrid" form:label="Madrid"/>
     <form:option form:value="Sevilla" form:label="Sevilla"/>
     <form:option form:value="Valencia" form:label="Valencia"/>
    </form:listbox>
   </form:form>
  </office:forms>
  <text:h text:outline-level="1">Solicitud de alta</text:h>
  <text:p>Nombre: <draw:control text:anchor-type="as-char" draw:z-index="0" draw:style-name="gr1"
   svg:width="7cm" svg:height="0.8cm" draw:control="control1"/></text:p>
  <text:p><draw:control text:anchor-type="as-char" draw:z-index="1" draw:style-name="gr1"
   svg:width="7cm" svg:height="0.8cm" draw:control="control2"/></text:p>
  <text:p>Provincia: <draw:control text:anchor-type="as-char" draw:z-index="2" draw:style-name="gr1"
   svg:width="5cm" svg:height="2cm" draw:control="control3"/></text:p>)";

const char kHtml[] = R"(<!DOCTYPE html>
<html lang="es"><head><meta charset="utf-8"><title>Presupuesto</title>
<style>body { font-family: 'DejaVu Sans', sans-serif; margin: 2cm } h1 { font-size: 20pt }</style></head>
<body><h1>Presupuesto de obra</h1><p>Importe total: 2.350 EUR, IVA incluido.</p>
<p>Validez de la oferta: treinta d&iacute;as.</p></body></html>
)";

// One tool invocation as Produce expects it. The command is placed after "cd folder &&", so
// relative names resolve in the work folder, and several steps should be joined with && so that a
// failing step reaches the exit status.
struct Run {
  // Checked in order; the first absent one is the name reported.
  std::vector<std::string> tools;  // must be installed
  std::string command;             // run in the work folder; writes `output`
  // Relative to the work folder, and it must be the name the tool really writes: LibreOffice, for
  // example, turns carta.fodt into carta.pdf.
  std::string output;
};

// Sets exactly one field of the result: missing before anything has run, error after a failed run,
// path on success.
Made Produce(const std::string& dir, const Run& run) {
  Made made;
  for (const std::string& tool : run.tools)
    if (!Installed(tool)) {
      made.missing = tool;
      return made;
    }
  const ShellRun done = RunShell("cd " + Q(dir) + " && " + run.command);
  made.path = dir + "/" + run.output;
  // A zero exit status is not enough, since a tool may end normally without writing its PDF. The
  // order matters: file_size throws for a file that does not exist, so exists has to be tested
  // first.
  if (done.status != 0 || !std::filesystem::exists(made.path) || std::filesystem::file_size(made.path) == 0) {
    made.error = run.command + "\n(exit " + std::to_string(done.status) + ")\n" + done.output;
    // A non-empty path promises a usable PDF; the OcrMyPdf case relies on that when it tests
    // scan.path.
    made.path.clear();
  }
  return made;
}

// Every tool gets a home, caches and a profile of its own inside the work
// folder: nothing is read from or left in the user's, and parallel test
// processes never share one.
std::string Private(const std::string& dir) {
  // These are shell assignments in front of a command, so they hold for that single command and
  // not for a later one in an && chain. The trailing space separates them from the tool's name.
  return "HOME=" + Q(dir + "/home") + " TEXMFVAR=" + Q(dir + "/texmf-var") +
         " TEXMFCACHE=" + Q(dir + "/texmf-var") + " XDG_CACHE_HOME=" + Q(dir + "/cache") +
         " XDG_CONFIG_HOME=" + Q(dir + "/config") + " ";
}

std::string LibreOffice(const std::string& dir, const std::string& to, const std::string& input) {
  return Private(dir) + "libreoffice -env:UserInstallation=file://" + dir + "/lo --headless --convert-to " +
         Q(to) + " --outdir " + Q(dir) + " " + Q(input);
}

Made MakeOne(Producer producer, const std::string& dir) {
  // Private only names the home folder; it is created here so that it exists before a tool looks
  // for it.
  std::filesystem::create_directories(dir + "/home");
  switch (producer) {
    case Producer::PdfTeX:
    case Producer::LuaTeX: {
      // The one string serves as both the tool to check and the command to run. Both engines use
      // the same file names, which do not collide because Make gives each producer its own folder.
      const std::string tex = producer == Producer::PdfTeX ? "pdflatex" : "lualatex";
      WriteText(dir + "/contrato.tex", kTex);
      // nonstopmode keeps TeX from waiting for input at an error, and -halt-on-error makes it stop
      // there with a failing status for Produce to see.
      return Produce(dir, {{tex},
                           Private(dir) + tex + " -interaction=nonstopmode -halt-on-error contrato.tex",
                           "contrato.pdf"});
    }
    case Producer::PdfLib: {
      const std::string folder = std::string(SELLORA_SOURCE_DIR) + "/tests/pdf/sign/pdflib";
      // pdf-lib is a Node package, not a command, so Installed cannot find it. Its absence is
      // reported in missing, like that of a tool, and not as an error.
      if (!std::filesystem::exists(folder + "/node_modules/pdf-lib/package.json"))
        return {"", "pdf-lib (npm ci in tests/pdf/sign/pdflib, done by scripts/setup.sh)", ""};
      return Produce(dir, {{"node"}, "node " + Q(folder + "/make-pdf.js") + " pedido.pdf", "pedido.pdf"});
    }
    // 1240 pixels at 150 dpi are 1240 / 150 * 72 = 595 points, and 1754 pixels are 842, which is
    // A4. The density stored in the PNG is what lets img2pdf arrive at that page size.
    case Producer::Scan:
      // A 150 dpi grey A4 "scan" with a few lines of text, and a CropBox that
      // trims the scanner's margins.
      return Produce(dir,
                     {{"convert", "img2pdf"},
                      "convert -size 1240x1754 xc:white -font DejaVu-Sans -pointsize 44 -fill black "
                      "-annotate +150+300 'Invoice number 4711' -annotate +150+420 'Amount due: 100 EUR' "
                      "-annotate +150+540 'Signed in Madrid' -density 150 -units PixelsPerInch "
                      "-type Grayscale scan.png && img2pdf --crop-border 36pt:48pt --title 'Factura' "
                      "-o scan.pdf scan.png",
                      "scan.pdf"});
    case Producer::OcrMyPdf: {
      const Made& scan = Make(Producer::Scan);
      // Passes on why there is no scan: if img2pdf is absent, this producer also reports img2pdf
      // as missing.
      if (scan.path.empty()) return scan;
      return Produce(dir, {{"ocrmypdf", "tesseract"},
                           Private(dir) + "ocrmypdf -q --jobs 1 -l eng " + Q(scan.path) + " ocr.pdf",
                           "ocr.pdf"});
    }
    case Producer::Writer:
      WriteText(dir + "/carta.fodt", Fodt(kLetter));
      return Produce(dir, {{"libreoffice"}, LibreOffice(dir, "pdf", "carta.fodt"), "carta.pdf"});
    case Producer::WriterPdfA:
      WriteText(dir + "/archivo.fodt", Fodt(kLetter));
      // The filter options are JSON full of double quotes and braces; the single quotes added by Q
      // bring them through the shell unchanged.
      return Produce(
          dir, {{"libreoffice"},
                LibreOffice(dir, R"(pdf:writer_pdf_Export:{"SelectPdfVersion":{"type":"long","value":"2"}})",
                            "archivo.fodt"),
                "archivo.pdf"});
    case Producer::WriterFullPage:
      WriteText(dir + "/clausulas.fodt", Fodt(FullPageText(), true));
      return Produce(dir, {{"libreoffice"}, LibreOffice(dir, "pdf", "clausulas.fodt"), "clausulas.pdf"});
    case Producer::WriterForm:
      WriteText(dir + "/formulario.fodt", Fodt(kForm));
      return Produce(dir, {{"libreoffice"}, LibreOffice(dir, "pdf", "formulario.fodt"), "formulario.pdf"});
    case Producer::PdfTeXForm:
      WriteText(dir + "/solicitud.tex", kTexForm);
      return Produce(dir, {{"pdflatex"},
                           Private(dir) + "pdflatex -interaction=nonstopmode -halt-on-error solicitud.tex",
                           "solicitud.pdf"});
    case Producer::WriterFields:
      WriteText(dir + "/alta.fodt", Fodt(kEmptyForm));
      return Produce(dir, {{"libreoffice"}, LibreOffice(dir, "pdf", "alta.fodt"), "alta.pdf"});
    case Producer::Chromium: {
      WriteText(dir + "/presupuesto.html", kHtml);
      // Root (containers, CI) cannot use Chromium's sandbox; anyone else keeps it.
      const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
      return Produce(dir, {{"chromium"},
                           Private(dir) + "chromium --headless" + sandbox +
                               " --disable-gpu --no-first-run --disable-background-networking"
                               " --disable-component-update --disable-sync --no-pdf-header-footer"
                               " --user-data-dir=" +
                               Q(dir + "/chromium") + " --print-to-pdf=" + Q(dir + "/presupuesto.pdf") + " " +
                               Q("file://" + dir + "/presupuesto.html"),
                           "presupuesto.pdf"});
    }
  }
  // Reached only by a value outside the enumeration. The switch has no default, so compilers can
  // warn when a new enumerator lacks a case.
  return {"", "", "unknown producer"};
}

}  // namespace

// GoogleTest accepts only letters, digits and underscores in the names of parameterised tests, so
// keep hyphens and spaces out, and keep the names distinct.
std::string Name(Producer producer) {
  switch (producer) {
    case Producer::PdfTeX: return "pdfTeX";
    case Producer::LuaTeX: return "LuaTeX";
    case Producer::PdfLib: return "pdflib";
    case Producer::Scan: return "Scan";
    case Producer::OcrMyPdf: return "OCRmyPDF";
    case Producer::Writer: return "LibreOffice";
    case Producer::WriterPdfA: return "LibreOfficePDFA";
    case Producer::WriterForm: return "LibreOfficeForm";
    case Producer::PdfTeXForm: return "pdfTeXForm";
    case Producer::WriterFields: return "LibreOfficeFields";
    case Producer::WriterFullPage: return "LibreOfficeFullPage";
    case Producer::Chromium: return "Chromium";
  }
  return "unknown";
}

// Missing tools and failed runs are cached like successes, so they are not retried. The returned
// reference stays valid for the run, because later insertions do not move a std::map's elements.
// The map has no lock.
const Made& Make(Producer producer) {
  static std::map<Producer, Made> made;
  const auto found = made.find(producer);
  if (found != made.end()) return found->second;
  // The right side is evaluated first, so an entry appears only once MakeOne has returned, and an
  // exception leaves none behind. MakeOne may itself call Make, as OcrMyPdf does for the scan; a
  // producer must never depend on itself that way.
  return made[producer] = MakeOne(producer, testpdf::TempDir());
}

}  // namespace producers
