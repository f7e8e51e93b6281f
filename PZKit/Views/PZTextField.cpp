#include "PZKit/Views/PZTextField.h"

namespace pz {

namespace {

// Centres the text vertically and opens the field editor over the centred text.
class PZTextFieldCell : public platform::TextFieldCell {
public:
    PZTextFieldCell() { setScrollable(true); }

    QRectF drawingRectForBounds(const QRectF& bounds) const override
    {
        const QRectF rect = platform::TextFieldCell::drawingRectForBounds(bounds);
        const double needed = cellSizeForBounds(bounds).height();
        if (rect.height() <= needed)
            return rect;
        // The offset comes from the whole bounds, so the padding stays above the text.
        return QRectF(rect.x(), rect.y() + (bounds.height() - needed) * 0.5, rect.width(), needed);
    }

    void selectWithFrame(const QRectF& frame, platform::View* controlView, QLineEdit* editor, QObject* delegate,
        int start, int length) override
    {
        platform::TextFieldCell::selectWithFrame(editorFrame(frame), controlView, editor, delegate, start, length);
    }

    void editWithFrame(const QRectF& frame, platform::View* controlView, QLineEdit* editor, QObject* delegate,
        const platform::Event& event) override
    {
        platform::TextFieldCell::editWithFrame(editorFrame(frame), controlView, editor, delegate, event);
    }

    // Every click counts as one on the text, also on the space around it.
    unsigned hitTestForEvent(const platform::Event&, const QRectF&, platform::View*) override
    {
        return platform::CellHit::editableTextArea;
    }

private:
    QRectF editorFrame(const QRectF& frame) const { return isScrollable() ? drawingRectForBounds(frame) : frame; }
};

} // namespace

PZTextField::PZTextField(const QRectF& frame)
    : platform::TextField(frame)
{
    setCell(std::make_unique<PZTextFieldCell>());
    setEditable(true);
}

void PZTextField::setLineFeed(bool lineFeed)
{
    lineFeed_ = lineFeed;
    if (platform::TextFieldCell* current = cell()) {
        current->setScrollable(!lineFeed);
        setNeedsDisplay(true);
    }
}

// A label inside a clickable view (a preview's title) must not keep the click from it.
void PZTextField::mouseDown(const platform::Event& event)
{
    if (isEditable())
        platform::TextField::mouseDown(event);
    else
        platform::View::mouseDown(event);
}

void PZTextField::mouseDragged(const platform::Event& event)
{
    if (isEditable())
        platform::TextField::mouseDragged(event);
    else
        platform::View::mouseDragged(event);
}

void PZTextField::mouseUp(const platform::Event& event)
{
    if (isEditable())
        platform::TextField::mouseUp(event);
    else
        platform::View::mouseUp(event);
}

} // namespace pz
