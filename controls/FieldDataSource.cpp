/*
 * Keeps a data-aware control's link to its field. SetSource moves the free notification from the
 * old source to the new one, Forget and Release drop the pointer, and Text reads the field through
 * the source's data set.
 */
#include "controls/FieldDataSource.h"

namespace qz {

QZ_CLASS_INFO(TFieldDataSource, TComponent) {}

bool TFieldLinkPart::SetSource(TComponent* control, TFieldDataSource* v) {
    if (v == source_) return false;
    if (source_) source_->RemoveFreeNotification(control);
    source_ = v;
    if (v) v->FreeNotification(control);
    return true;
}

bool TFieldLinkPart::Text(AnsiString& text) const {
    return source_ && source_->DataSet() && !field_.empty() && source_->DataSet()->FieldText(field_, text);
}

void TFieldLinkPart::Forget(TComponent* component) {
    if (component == source_) source_ = nullptr;
}

void TFieldLinkPart::Release(TComponent* control) {
    if (source_) source_->RemoveFreeNotification(control);
    source_ = nullptr;
}

} // namespace qz
