/** Writes a text to the clipboard; true on success. Never throws. */
export async function copyToClipboard(text: string): Promise<boolean> {
	try {
		await navigator.clipboard.writeText(text);
		return true;
	} catch {
		return copyThroughHiddenField(text);
	}
}

// For web views that refuse the asynchronous clipboard.
function copyThroughHiddenField(text: string): boolean {
	try {
		const field = document.createElement('textarea');
		field.value = text;
		field.style.position = 'fixed';
		field.style.opacity = '0';
		field.style.pointerEvents = 'none';
		document.body.appendChild(field);
		try {
			field.focus();
			field.setSelectionRange(0, 999999);
			return document.execCommand('copy');
		} finally {
			field.remove();
		}
	} catch {
		return false;
	}
}
