#pragma once
// The scripts that walk, fill and click an analysis service page's elements
// and read its links and markup, and the reading of their values.
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

namespace download {

// The scripts, each an expression whose value runJavaScript hands back.
namespace scripts {

// Walks every element: their tag names come back; the first text input gets
// `address` (as a paste would, with its input and change events) when `fill`
// is set, and the first submit input is clicked when `submit` is set.
QString WalkFillSubmit(const std::string& address, bool fill, bool submit);
// The first TEXTAREA gets `text`; true when there was one.
QString FillTextArea(const std::string& text);
// Clicks the first button input; true when there was one.
QString ClickButton();
// [[text, address], ...] of the document's links, text as written (spaces kept).
QString Links();
// {markup, url}: the document as the service's markers were written against
// it (upper-case tag names, simple attribute values unquoted), and its address.
QString Markup();
// True once the document has a body.
QString HasDocument();

}  // namespace scripts

struct PageLink {
  std::string Text;
  std::string Address;
};
std::vector<PageLink> LinksFrom(const QVariant& value);

}  // namespace download
