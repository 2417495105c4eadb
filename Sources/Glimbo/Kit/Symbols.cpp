#include "Kit/Symbols.h"

#include "Kit/KitResources.h"

#include <QFontDatabase>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

namespace {

// Each symbol name the interface uses, and the icon-font glyph chosen for its meaning.
const QHash<QString, char32_t>& table() {
  static const QHash<QString, char32_t> map = [] {
    const std::pair<const char*, char32_t> rows[] = {
      {"antenna.radiowaves.left.and.right", 0xe8bf},  // settings_input_antenna
      {"app", 0xe5c3},  // apps
      {"app.badge.checkmark", 0xe9b7},  // library_add_check
      {"app.fill", 0xe5c3},  // apps
      {"archivebox", 0xe149},  // archive
      {"arrow.clockwise", 0xe5d5},  // refresh
      {"arrow.counterclockwise", 0xe042},  // replay
      {"arrow.down", 0xe5db},  // arrow_downward
      {"arrow.down.circle", 0xf181},  // arrow_circle_down
      {"arrow.down.circle.fill", 0xf001},  // downloading
      {"arrow.left", 0xe5c4},  // arrow_back
      {"arrow.right", 0xe5c8},  // arrow_forward
      {"arrow.triangle.2.circlepath", 0xe627},  // sync
      {"arrow.up", 0xe5d8},  // arrow_upward
      {"arrow.up.forward.app", 0xe89e},  // open_in_new
      {"arrow.up.right", 0xf1e1},  // north_east
      {"arrow.uturn.backward", 0xe166},  // undo
      {"arrow.uturn.backward.circle.fill", 0xe9d8},  // replay_circle_filled
      {"battery.0", 0xe19c},  // battery_alert
      {"battery.25", 0xebe0},  // battery_2_bar
      {"battery.50", 0xebe2},  // battery_4_bar
      {"battery.75", 0xebd4},  // battery_5_bar
      {"battery.100", 0xe1a4},  // battery_full
      {"battery.100.bolt", 0xe1a3},  // battery_charging_full
      {"bell", 0xe7f5},  // notifications_none
      {"bell.badge", 0xe7f7},  // notifications_active
      {"bell.fill", 0xe7f4},  // notifications
      {"bolt", 0xea0b},  // bolt
      {"bolt.fill", 0xea0b},  // bolt
      {"brain", 0xea4a},  // psychology
      {"calendar", 0xe935},  // calendar_today
      {"camera", 0xe412},  // photo_camera
      {"chart.bar", 0xe26b},  // bar_chart
      {"chart.line.uptrend.xyaxis", 0xe6e1},  // show_chart
      {"chart.pie", 0xe6c4},  // pie_chart
      {"checklist", 0xe6b1},  // checklist
      {"checkmark", 0xe5ca},  // check
      {"checkmark.circle", 0xe92d},  // check_circle_outline
      {"checkmark.circle.fill", 0xe86c},  // check_circle
      {"checkmark.seal.fill", 0xef76},  // verified
      {"checkmark.shield", 0xe8e8},  // verified_user
      {"chevron.down", 0xe5cf},  // expand_more
      {"chevron.left", 0xe5cb},  // chevron_left
      {"chevron.right", 0xe5cc},  // chevron_right
      {"chevron.up", 0xe5ce},  // expand_less
      {"clock", 0xe8b5},  // schedule
      {"clock.arrow.circlepath", 0xe889},  // history
      {"cpu", 0xe322},  // memory: the font's picture of a processor
      {"desktopcomputer", 0xe30b},  // desktop_mac
      {"display", 0xef5b},  // monitor
      {"doc", 0xe24d},  // insert_drive_file
      {"doc.fill", 0xe873},  // description
      {"doc.on.clipboard", 0xe14f},  // content_paste
      {"doc.on.doc", 0xe14d},  // content_copy
      {"doc.on.doc.fill", 0xe173},  // file_copy
      {"doc.plaintext.fill", 0xf1c6},  // text_snippet
      {"doc.text", 0xef42},  // article
      {"ellipsis", 0xe5d3},  // more_horiz
      {"envelope.fill", 0xe0be},  // email
      {"exclamationmark.circle.fill", 0xe000},  // error
      {"exclamationmark.octagon.fill", 0xe160},  // report
      {"exclamationmark.triangle", 0xf083},  // warning_amber
      {"exclamationmark.triangle.fill", 0xe002},  // warning
      {"externaldrive", 0xe1c2},  // sd_storage
      {"externaldrive.badge.exclamationmark", 0xf057},  // sd_card_alert
      {"externaldrive.fill.badge.checkmark", 0xeb71},  // install_desktop
      {"eye", 0xe8f4},  // visibility
      {"eye.slash", 0xe8f5},  // visibility_off
      {"film", 0xe02c},  // movie
      {"flame", 0xef55},  // local_fire_department
      {"folder", 0xe2c8},  // folder_open
      {"folder.fill", 0xe2c7},  // folder
      {"gauge", 0xe9e4},  // speed
      {"gearshape", 0xe8b8},  // settings
      {"gearshape.fill", 0xe8b8},  // settings
      {"gearshape.2", 0xf10c},  // miscellaneous_services
      {"gearshape.2.fill", 0xf10c},  // miscellaneous_services
      {"globe", 0xe80b},  // public
      {"hammer.fill", 0xea3c},  // construction
      {"hand.raised.fill", 0xe925},  // pan_tool
      {"hand.wave", 0xe766},  // waving_hand
      {"heart.fill", 0xe87d},  // favorite
      {"hourglass", 0xe88b},  // hourglass_empty
      {"info.circle", 0xe88f},  // info_outline
      {"info.circle.fill", 0xe88e},  // info
      {"internaldrive", 0xe1db},  // storage
      {"key", 0xe0da},  // vpn_key
      {"keyboard", 0xe312},  // keyboard
      {"laptopcomputer", 0xe320},  // laptop_mac
      {"leaf", 0xea35},  // eco
      {"lightbulb", 0xe90f},  // lightbulb_outline
      {"link", 0xe157},  // link
      {"list.bullet", 0xe896},  // list
      {"location", 0xe0c8},  // location_on
      {"lock", 0xe899},  // lock_outline
      {"lock.fill", 0xe897},  // lock
      {"lock.open", 0xe898},  // lock_open
      {"lock.shield", 0xe32a},  // security
      {"magnifyingglass", 0xe8b6},  // search
      {"memorychip", 0xe30d},  // developer_board: a module of memory chips
      {"menubar.rectangle", 0xe069},  // web_asset
      {"mic", 0xe029},  // mic
      {"minus", 0xe15b},  // remove
      {"minus.circle", 0xe15d},  // remove_circle_outline
      {"moon", 0xe51c},  // dark_mode
      {"music.note", 0xe405},  // music_note
      {"network", 0xeb2f},  // lan
      {"number", 0xe9ef},  // tag
      {"pause.fill", 0xe034},  // pause
      {"person", 0xe7fd},  // person
      {"photo", 0xe3f4},  // image
      {"play.fill", 0xe037},  // play_arrow
      {"plus", 0xe145},  // add
      {"plus.circle", 0xe148},  // add_circle_outline
      {"power", 0xe8ac},  // power_settings_new
      {"puzzlepiece.extension.fill", 0xe87b},  // extension
      {"questionmark.circle", 0xe8fd},  // help_outline
      {"rectangle.stack", 0xe53b},  // layers
      {"shield.lefthalf.filled", 0xe9e0},  // shield
      {"shippingbox", 0xe1a1},  // inventory_2
      {"shippingbox.fill", 0xe1a1},  // inventory_2
      {"sparkle.magnifyingglass", 0xea11},  // saved_search
      {"sparkles", 0xe65f},  // auto_awesome
      {"speedometer", 0xe9e4},  // speed
      {"square.and.arrow.up", 0xe6b8},  // ios_share
      {"square.grid.2x2", 0xe9b0},  // grid_view
      {"star", 0xf06f},  // star_outline
      {"star.fill", 0xe838},  // star
      {"stop.fill", 0xe047},  // stop
      {"terminal.fill", 0xeb8e},  // terminal
      {"thermometer.high", 0xf076},  // thermostat
      {"thermometer.low", 0xeb3b},  // ac_unit
      {"thermometer.medium", 0xe1ff},  // device_thermostat
      {"trash", 0xe92e},  // delete_outline
      {"trash.fill", 0xe872},  // delete
      {"tray.full", 0xe156},  // inbox
      {"wand.and.stars", 0xe663},  // auto_fix_high
      {"wifi", 0xe63e},  // wifi
      {"wifi.slash", 0xe648},  // wifi_off
      {"xmark", 0xe5cd},  // close
      {"xmark.circle", 0xe888},  // highlight_off
      {"xmark.circle.fill", 0xe5c9},  // cancel
    };
    QHash<QString, char32_t> m;
    for (const auto& [name, code] : rows) m.insert(QString::fromUtf8(name), code);
    return m;
  }();
  return map;
}

QString family() {
  static const QString name = [] {
    KitResources::ensure();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
  }();
  return name;
}

}  // namespace

bool Symbol::known() const { return !Symbols::glyph(name_).isEmpty(); }

namespace Symbols {

QString glyph(const QString& name) {
  const auto it = table().constFind(name);
  if (it == table().constEnd()) return {};
  const char32_t code = it.value();
  return QString::fromUcs4(&code, 1);
}

QStringList names() {
  QStringList list = table().keys();
  list.sort();
  return list;
}

QFont font(qreal size) {
  QFont f(family());
  f.setPixelSize(qMax(1, qRound(size)));
  f.setStyleStrategy(QFont::NoFontMerging);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void draw(QPainter& p, const QRectF& box, const Symbol& symbol, qreal size, const QColor& color,
          Qt::Alignment align) {
  const QString g = glyph(symbol.name());
  if (g.isEmpty()) return;
  // The icon font draws its glyphs in a square of its pixel size; a little larger reads like the
  // system symbols at the same point size next to text.
  const qreal px = size * 1.25;
  QRectF square(0, 0, px, px);
  if (align & Qt::AlignLeft) square.moveLeft(box.left());
  else if (align & Qt::AlignRight) square.moveRight(box.right());
  else square.moveLeft(box.center().x() - px / 2);
  if (align & Qt::AlignTop) square.moveTop(box.top());
  else if (align & Qt::AlignBottom) square.moveBottom(box.bottom());
  else square.moveTop(box.center().y() - px / 2);
  p.save();
  p.setFont(font(px));
  p.setPen(color);
  p.drawText(square, Qt::AlignCenter, g);
  p.restore();
}

QPixmap pixmap(const Symbol& symbol, qreal size, const QColor& color, qreal dpr) {
  if (!symbol.known()) return {};
  const int side = qCeil(size * 1.25 * dpr);
  QPixmap pm(side, side);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  draw(p, QRectF(0, 0, side / dpr, side / dpr), symbol, size, color);
  return pm;
}

QIcon icon(const Symbol& symbol, qreal size, const QColor& color) {
  QIcon ic;
  for (qreal dpr : {1.0, 2.0}) {
    const QPixmap pm = pixmap(symbol, size, color, dpr);
    if (!pm.isNull()) ic.addPixmap(pm);
  }
  return ic;
}

}  // namespace Symbols

SymbolView::SymbolView(const Symbol& symbol, qreal size, const QColor& color, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), color_(color) {
  setAttribute(Qt::WA_TranslucentBackground);
  const int side = qCeil(size * 1.25);
  box_ = QSize(side, side);
  setFixedSize(box_);
}

void SymbolView::setSymbol(const Symbol& symbol) {
  if (symbol == symbol_) return;
  symbol_ = symbol;
  update();
}

void SymbolView::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void SymbolView::setBox(const QSize& box) {
  box_ = box;
  setFixedSize(box);
  update();
}

QSize SymbolView::sizeHint() const { return box_; }

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  Symbols::draw(p, rect(), symbol_, size_, color_);
}
