// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the start-up sample "Sellora.pdf" (a short guide in Spanish), or,
// with --paginas N, a plain document of N numbered pages for tests and
// benchmarks.  Usage: make_sample_pdf SALIDA.pdf [--paginas N] [--apaisado]
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/sample/text_pdf.h"
#include "base/decimal.h"

namespace {

using sample::Rgb;
using sample::TextPage;

// Composes the pages of the sample as positioned text and boxes and writes them out as one PDF.
// main reads the options and picks either the three guide pages or a run of numbered filler pages.
// Both are made with PageWriter, which keeps a baseline y_ that moves down as headings, paragraphs
// and code lines are added; the order of the calls is therefore the order on the page.
// BuildTextPdf turns the finished pages into the bytes that main writes to the file.
constexpr Rgb kNavy{0.05, 0.17, 0.37};
constexpr Rgb kInk{0.09, 0.12, 0.18};
constexpr Rgb kGrey{0.42, 0.47, 0.55};
constexpr Rgb kWhite{1, 1, 1};
// Left and right margin: 595 - 2 * 56 gives the 483-point text width of a portrait page.
constexpr double kLeft = 56;
constexpr double kBodySize = 11;
constexpr double kLineStep = 15;
// Characters per body line: Helvetica averages about half an em per
// character, so 88 columns of 11 points stay inside the 483-point text width.
constexpr size_t kColumns = 88;

// Lays out one page from the top down.
class PageWriter {
 public:
  // Draws the navy band with its two white lines and sets the first baseline below it. PDF
  // coordinates grow upwards, so positions are taken from the height: at 842 the band starts at
  // 756, the lines sit at 790 and 770, and y_ begins at 718.
  PageWriter(const std::string& title, double width, double height) {
    page_.width = width;
    page_.height = height;
    page_.boxes.push_back({0, height - 86, width, 86, kNavy});
    page_.runs.push_back({kLeft, height - 52, 26, true, kWhite, "Sellora"});
    page_.runs.push_back({kLeft, height - 72, 11, false, kWhite, title});
    y_ = height - 124;
  }
  void Heading(const std::string& text) {
    // The gap above belongs to the heading and the one below to what follows: from 718 the heading
    // lands on 712 and the next text on 690.
    y_ -= 6;
    page_.runs.push_back({kLeft, y_, 15, true, kNavy, text});
    y_ -= 22;
  }
  // Wraps the text and sets one run per line, with the mark, if any, to the left of the first
  // line. There is no page break here: y_ simply goes on falling, so the caller must keep a page's
  // text short enough to stay above the footer.
  void Paragraph(const std::string& text, double indent = 0, const std::string& mark = "") {
    bool first = true;
    // An indent takes away one column per 5 points, rounded down: 18 points give 18 / 5 = 3, which
    // leaves 85 of the 88 columns.
    for (const std::string& line : sample::WrapText(text, kColumns - static_cast<size_t>(indent / 5))) {
      if (first && !mark.empty())
        page_.runs.push_back({kLeft + indent - 14, y_, kBodySize, true, kNavy, mark});
      page_.runs.push_back({kLeft + indent, y_, kBodySize, false, kInk, line});
      y_ -= kLineStep;
      first = false;
    }
    // Space after the paragraph. Three lines thus take 3 * 15 + 6 = 51 points.
    y_ -= 6;
  }
  // The number is passed in, not counted, so inserting a step means renumbering those after it.
  void Step(int number, const std::string& text) { Paragraph(text, 18, Decimal(number) + "."); }
  void Bullet(const std::string& text) { Paragraph(text, 18, "\u2022"); }
  void Code(const std::string& text) {
    // The box is put in place from the baseline: it starts 5 points below it and is 18 high,
    // leaving room for descenders. The text is not wrapped, so it has to fit the box on one line.
    page_.boxes.push_back({kLeft, y_ - 5, page_.width - 2 * kLeft, 18, {0.93, 0.95, 0.98}});
    page_.runs.push_back({kLeft + 8, y_, 10, false, kNavy, text});
    y_ -= 26;
  }
  // Adds the footer and returns a copy of the page. On a page 595 wide the footer starts at 595 -
  // 56 - 215 = 324.
  TextPage Finish(int number, int count) {
    // Right-aligned (about 215 points wide), clear of a signature stamp at
    // the lower left.
    page_.runs.push_back({page_.width - kLeft - 215, 36, 9, false, kGrey,
                          "Sellora \u2014 documento de ejemplo \u2014 p\u00e1gina " + Decimal(number) +
                              " de " + Decimal(count)});
    return page_;
  }

 private:
  TextPage page_;
  double y_ = 0;
};

// First guide page: what the program does and how to move through a document. The title given to
// PageWriter goes into the band, while Heading opens a section of the body.
TextPage FirstPage() {
  PageWriter p("Firma electr\u00f3nica de documentos PDF en Linux", 595, 842);
  p.Heading("Bienvenido a Sellora");
  p.Paragraph(
      "Sellora muestra documentos PDF y los firma con una firma electr\u00f3nica avanzada (PAdES). "
      "La firma tiene la forma que exigen los documentos con valor legal: una estructura CMS del tipo "
      "CAdES separado, con una firma RSA sobre un resumen SHA-256 del documento.");
  p.Paragraph(
      "Este documento es un ejemplo: se abre al iniciar Sellora sin indicar ning\u00fan fichero. "
      "Puede pasar sus p\u00e1ginas y firmarlo para probar el programa sin miedo a estropear nada.");
  p.Heading("Qu\u00e9 hace Sellora");
  p.Bullet(
      "Abre cualquier PDF con el bot\u00f3n \u201cAbrir PDF\u201d o desde la l\u00ednea de \u00f3rdenes.");
  p.Bullet(
      "Firma con el certificado de su DNIe, en un lector con contacto o sin contacto, o con un "
      "fichero PKCS#12 (.pfx o .p12) protegido por contrase\u00f1a.");
  p.Bullet(
      "Escribe una copia firmada junto al original, con el nombre terminado en \u201c_firmao.pdf\u201d. "
      "El original nunca se modifica.");
  p.Bullet(
      "A\u00f1ade la firma como actualizaci\u00f3n incremental: las firmas que ya ten\u00eda el documento "
      "siguen siendo v\u00e1lidas.");
  p.Bullet(
      "Puede poner un sello visible en la primera p\u00e1gina, en la \u00faltima, en todas, en las que "
      "usted elija (por ejemplo 1, 3, 5-8) o ninguno.");
  p.Heading("C\u00f3mo moverse por el documento");
  p.Paragraph(
      "Los botones << < > >> de la barra oscura van a la primera p\u00e1gina, a la anterior, a la "
      "siguiente y a la \u00faltima. En la casilla del centro puede escribir un n\u00famero de "
      "p\u00e1gina y pulsar Intro. Con el teclado: Re P\u00e1g y Av P\u00e1g cambian de p\u00e1gina, "
      "Inicio y Fin van al principio y al final, y las flechas o la rueda del rat\u00f3n desplazan "
      "la hoja. Tambi\u00e9n puede arrastrar la hoja con el rat\u00f3n o usar la barra de la derecha.");
  // Page number and total are written by hand in each guide page; adding a page to GuidePages
  // means changing the total in all of them.
  return p.Finish(1, 3);
}

// Second guide page: signing with the card, as numbered steps between two plain sections.
TextPage SecondPage() {
  PageWriter p("C\u00f3mo firmar con el DNIe", 595, 842);
  p.Heading("Antes de empezar");
  p.Paragraph(
      "Conecte el lector de tarjetas e inserte el DNIe (o ac\u00e9rquelo a un lector sin contacto). "
      "El servicio pcscd debe estar en marcha; si falta, Sellora le dir\u00e1 qu\u00e9 instalar.");
  p.Heading("Pasos");
  p.Step(1, "Abra el documento con \u201cAbrir PDF\u201d y compruebe que es el que quiere firmar.");
  p.Step(2,
         "Pulse \u201cFirmar\u201d. Se abre el di\u00e1logo de certificados, que lee los certificados "
         "de la tarjeta sin pedir el PIN.");
  p.Step(3,
         "Elija el certificado de firma de la lista y d\u00f3nde va el sello: \u201cPrimera p\u00e1gina "
         "(defecto)\u201d, \u201cTodas las páginas\u201d, \u201cÚltima página\u201d, \u201cP\u00e1ginas "
         "espec\u00edficas...\u201d o \u201cInvisible (sin sello)\u201d.");
  p.Step(4,
         "Confirme. Sellora le pide el PIN del DNIe en su propio di\u00e1logo; el PIN solo se usa para "
         "esta firma y no se guarda en ning\u00fan sitio.");
  p.Step(5,
         "Espere unos segundos mientras la tarjeta firma. La l\u00ednea de estado muestra "
         "\u201cFirmado:\u201d con la ruta y el tama\u00f1o de la copia, que se abre en la ventana.");
  p.Heading("Si algo falla");
  p.Paragraph(
      "Un PIN incorrecto muestra cu\u00e1ntos intentos quedan; cuando se agotan, la tarjeta "
      "bloquea el PIN y hay que desbloquearlo en una oficina de expedici\u00f3n. Antes de "
      "entregar la copia, Sellora comprueba la firma con la clave p\u00fablica del certificado "
      "elegido y vuelve a leer el fichero escrito: si algo no cuadra, no se da por firmado.");
  return p.Finish(2, 3);
}

// Third guide page: signing with a key file, in the window and from the command line.
TextPage ThirdPage() {
  PageWriter p("C\u00f3mo firmar con un fichero PKCS#12", 595, 842);
  p.Heading("En la ventana");
  p.Step(1,
         "Pulse \u201cFirmar\u201d. En el di\u00e1logo de certificados escriba la ruta del fichero en "
         "\u201cFichero de certificado:\u201d o b\u00fasquelo con \u201cExaminar...\u201d.");
  p.Step(2,
         "Escriba la contrase\u00f1a en \u201cContrase\u00f1a:\u201d y pulse Intro: la lista muestra "
         "el certificado del fichero.");
  p.Step(3, "Elija el certificado y el sello y confirme. No se pide PIN: la clave est\u00e1 en el fichero.");
  p.Heading("Desde la l\u00ednea de \u00f3rdenes");
  p.Paragraph(
      "Para firmar muchos documentos o desde un script, use sellora-cli. La contrase\u00f1a se lee "
      "de un fichero (o de la entrada est\u00e1ndar con -), nunca de un argumento:");
  // Code sets this as a single line at 10 points, so a longer command could run out of its box.
  p.Code("sellora-cli firmar --p12 firma.p12 --contrasena-desde clave.txt --sello todas contrato.pdf");
  p.Heading("Comprobar la firma");
  p.Paragraph(
      "La copia firmada se puede comprobar con cualquier herramienta de verificaci\u00f3n de PDF, "
      "por ejemplo pdfsig de poppler-utils:");
  p.Code("pdfsig contrato_firmao.pdf");
  p.Paragraph(
      "Si firma dos veces el mismo documento, la segunda copia se llama \u201c_firmao2.pdf\u201d, "
      "y as\u00ed sucesivamente: Sellora nunca sobrescribe un fichero.");
  return p.Finish(3, 3);
}

// The order here must match the page numbers that the three functions pass to Finish.
std::vector<TextPage> GuidePages() { return {FirstPage(), SecondPage(), ThirdPage()}; }

// Makes `count` pages that differ only in their numbers, in A4 portrait or, with width and height
// swapped, landscape.
std::vector<TextPage> NumberedPages(int count, bool landscape) {
  std::vector<TextPage> pages;
  for (int i = 1; i <= count; ++i) {
    PageWriter p("Documento de prueba", landscape ? 842 : 595, landscape ? 595 : 842);
    p.Heading("P\u00e1gina " + Decimal(i) + " de " + Decimal(count));
    // Six paragraphs fit both formats. Each wraps to three lines, 51 points, so on a landscape
    // page y_ goes from 443 down to 137, well above the footer at 36.
    for (int k = 0; k < 6; ++k) {
      p.Paragraph(
          "Texto de relleno para medir y probar la vista de p\u00e1ginas: cada p\u00e1rrafo ocupa "
          "varias l\u00edneas de una hoja A4 con letra de cuerpo once, como un contrato corriente "
          "con sus cl\u00e1usulas, fechas, nombres como Mu\u00f1oz o Ib\u00e1\u00f1ez y cantidades "
          "como 1.250,50 \u20ac.");
    }
    pages.push_back(p.Finish(i, count));
  }
  return pages;
}

// Accepts a whole decimal number from 1 to 100000. The test on ptr refuses trailing characters, as
// in "12x". A number out of range may already be stored in count when this returns false, so the
// caller must not use it then.
bool ParseCount(const char* text, int& count) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, count);
  return ec == std::errc() && ptr == end && count >= 1 && count <= 100000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s SALIDA.pdf [--paginas N] [--apaisado]\n", argv[0]);
    return 2;
  }
  int count = 0;
  bool landscape = false;
  for (int i = 2; i < argc; ++i) {
    // A missing or refused N makes this condition false, and the option then ends in the error
    // branch below, which names "--paginas".
    if (std::strcmp(argv[i], "--paginas") == 0 && i + 1 < argc && ParseCount(argv[i + 1], count)) {
      ++i;
    } else if (std::strcmp(argv[i], "--apaisado") == 0) {
      // Used for the numbered pages; the guide has a fixed portrait size.
      landscape = true;
    } else {
      std::fprintf(stderr, "opci\u00f3n no v\u00e1lida: %s\n", argv[i]);
      return 2;
    }
  }
  // Zero still means that no --paginas was given, since ParseCount accepts nothing below 1.
  const std::string pdf = count > 0
                              ? sample::BuildTextPdf(NumberedPages(count, landscape), "Documento de prueba")
                              : sample::BuildTextPdf(GuidePages(), "Sellora: gu\u00eda r\u00e1pida");
  // Opened only after the options are checked and the PDF is built, because "wb" empties an
  // existing file.
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(pdf.data(), 1, pdf.size(), out) == pdf.size();
  // fclose comes first in the test so that it runs even after a short write. Its result matters
  // too: buffered bytes may reach the disk, and fail, only here.
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
