// The UI kit: every dialog, sheet, field and button of the sections. Its size, radius, spacing
// and type tokens and the card surface (the class kit-card) are in tokens.css, which the root
// layout loads beside the colour tokens.
export { default as ResponsiveDialog } from './ResponsiveDialog.svelte';
export { default as Modal } from './Modal.svelte';
export { default as ConfirmModal } from './ConfirmModal.svelte';
export { default as DialogLayer } from './DialogLayer.svelte';
export { default as Button } from './Button.svelte';
export { default as TextField } from './TextField.svelte';
export { default as InlineText } from './InlineText.svelte';
export { default as TextArea } from './TextArea.svelte';
export { default as ColorSwatches } from './ColorSwatches.svelte';
export { default as Chip } from './Chip.svelte';
export { default as Toggle } from './Toggle.svelte';
export { default as Select } from './Select.svelte';
export { default as FailSafe } from './FailSafe.svelte';
export { default as NoSemesterNote } from './NoSemesterNote.svelte';
export { default as RelatedAppsGrid } from './RelatedAppsGrid.svelte';
export { BRAND_IMAGES } from './brand-images';
export { categoryIcon, categoryLabels, EVENT_CATEGORIES, type CategoryIcon } from './categories';
export { default as IconCopy } from './IconCopy.svelte';
export { iconCopy, turningIconCopy } from './icon-copy';
export { readTypedNumber, type TypedNumber } from './typed-number';
export { resetOnOpen } from './reset-on-open.svelte';
