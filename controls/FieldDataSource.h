#pragma once
// What data-aware controls read: a data set of fields by name, and the data source that links the
// controls to it.
#include "platform/vcl/Classes.h"

namespace qz {

// What the data-aware controls ask of a data set: the display label and the text of a field of the
// current record, by field name. False when the data set has no such field.
class TFieldDataSet {
public:
    virtual ~TFieldDataSet() = default;
    virtual bool FieldDisplayLabel(const AnsiString& fieldName, AnsiString& displayLabel) const = 0;
    virtual bool FieldText(const AnsiString& fieldName, AnsiString& text) const = 0;
};

// The link between data-aware controls and a data set (not owned).
class TFieldDataSource : public TComponent {
    QZ_CLASS(TFieldDataSource)
public:
    explicit TFieldDataSource(TComponent* owner) : TComponent(owner) {}
    TFieldDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TFieldDataSet* v) { dataSet_ = v; }

private:
    TFieldDataSet* dataSet_ = nullptr;
};

// A data-aware control's link to a field: the data source (told to notify the control when it is freed)
// and the field's name.
class TFieldLinkPart {
public:
    TFieldDataSource* Source() const { return source_; }
    // False when v is the source already.
    bool SetSource(TComponent* control, TFieldDataSource* v);
    const AnsiString& Field() const { return field_; }
    void SetField(const AnsiString& v) { field_ = v; }
    // The field's text in the current record; false without a source, data set, field or such a field.
    bool Text(AnsiString& text) const;
    // The source is being freed.
    void Forget(TComponent* component);
    // The control goes: the source need not notify it any more.
    void Release(TComponent* control);

private:
    TFieldDataSource* source_ = nullptr;
    AnsiString field_;
};

} // namespace qz
