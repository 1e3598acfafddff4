/*
 * Builds the JavaScript that drives an analysis service's page and turns the link list it returns
 * into PageLink values. Caller text enters a script through Literal, so quotes or backslashes in
 * it cannot end the string early. The C++ side keeps no state between calls; what one script types
 * into the page is there for the next one to submit or read.
 */
#include "download/service_scripts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace download {

namespace scripts {
namespace {

// `text` as a JavaScript string literal.
QString Literal(const std::string& text) {
  // QJsonDocument holds an array or an object but no bare string, so the text travels in a
  // one-element array: a"b gives ["a\"b"].
  const QByteArray json =
      QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
  // Dropping the first and last byte removes the array's brackets and leaves the quoted, escaped
  // string.
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

}  // namespace

// The three values go in through one arg call, which substitutes them in a single pass. Chained
// calls would also search the inserted address, where an escape such as %20 reads as a place
// marker. Tags are gathered before the fill and the click, so they describe the page as it was
// found.
QString WalkFillSubmit(const std::string& address, bool fill, bool submit) {
  return QStringLiteral(R"((function (address, fill, submit) {
  var tags = [], text = null, button = null, all = document.getElementsByTagName('*');
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    tags.push(e.tagName);
    if (e.tagName != 'INPUT') continue;
    var type = (e.type || 'text').toLowerCase();
    if (!text && type == 'text') text = e;
    if (!button && type == 'submit') button = e;
  }
  if (fill && text) {
    text.focus();
    text.value = address;
    text.dispatchEvent(new Event('input', {bubbles: true}));
    text.dispatchEvent(new Event('change', {bubbles: true}));
  }
  if (submit && button) button.click();
  return tags;
})(%1, %2, %3))")
      .arg(Literal(address), fill ? "true" : "false", submit ? "true" : "false");
}

QString FillTextArea(const std::string& text) {
  return QStringLiteral(R"((function (text) {
  var area = document.getElementsByTagName('TEXTAREA')[0];
  if (!area) return false;
  area.value = text;
  area.dispatchEvent(new Event('input', {bubbles: true}));
  area.dispatchEvent(new Event('change', {bubbles: true}));
  return true;
})(%1))")
      .arg(Literal(text));
}

// Matches INPUT elements of type button; submit inputs and BUTTON elements are passed over.
QString ClickButton() {
  return QStringLiteral(R"((function () {
  var inputs = document.getElementsByTagName('INPUT');
  for (var i = 0; i < inputs.length; i++)
    if ((inputs[i].type || '').toLowerCase() == 'button') { inputs[i].click(); return true; }
  return false;
})())");
}

// Non-breaking spaces become plain ones without collapsing runs, because the quality texts are
// recognised by their exact spacing. The href property gives the resolved absolute address.
QString Links() {
  return QStringLiteral(R"(Array.prototype.map.call(document.links, function (a) {
  return [(a.textContent || '').replace(/\u00a0/g, ' '), a.href];
}))");
}

// Written out by hand because outerHTML gives lower-case tags and quotes every value. Here m is
// written as class=m, while a value with a colon, a slash or nothing in it gets quotes.
QString Markup() {
  return QStringLiteral(R"((function () {
  var voids = {AREA: 1, BASE: 1, BR: 1, COL: 1, EMBED: 1, HR: 1, IMG: 1, INPUT: 1, LINK: 1, META: 1,
               PARAM: 1, SOURCE: 1, TRACK: 1, WBR: 1};
  var raw = {SCRIPT: 1, STYLE: 1};
  function esc(s, attribute) {
    s = s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/\u00a0/g, '&nbsp;');
    return attribute ? s.replace(/"/g, '&quot;') : s;
  }
  function write(n, out) {
    if (n.nodeType == 3) { out.push(n.parentNode && raw[n.parentNode.nodeName] ? n.data : esc(n.data)); return; }
    if (n.nodeType == 8) { out.push('<!--' + n.data + '-->'); return; }
    if (n.nodeType != 1) return;
    var tag = n.nodeName.toUpperCase(), open = '<' + tag;
    for (var i = 0; i < n.attributes.length; i++) {
      var v = n.attributes[i].value;
      open += ' ' + n.attributes[i].name + '=' + (/^[A-Za-z0-9_-]+$/.test(v) ? v : '"' + esc(v, true) + '"');
    }
    out.push(open + '>');
    if (voids[tag]) return;
    for (var c = n.firstChild; c; c = c.nextSibling) write(c, out);
    out.push('</' + tag + '>');
  }
  var out = [];
  if (document.documentElement) write(document.documentElement, out);
  return {markup: out.join(''), url: location.href};
})())");
}

QString HasDocument() { return QStringLiteral("!!(document && document.body)"); }

}  // namespace scripts

// An invalid value, as a script that timed out gives, converts to an empty list and so to no
// links. Entries that are not pairs are skipped.
std::vector<PageLink> LinksFrom(const QVariant& value) {
  std::vector<PageLink> out;
  for (const QVariant& entry : value.toList()) {
    const QVariantList pair = entry.toList();
    if (pair.size() == 2) out.push_back({pair[0].toString().toStdString(), pair[1].toString().toStdString()});
  }
  return out;
}

}  // namespace download
