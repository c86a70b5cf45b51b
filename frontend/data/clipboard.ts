/** Writes a text to the clipboard; true on success. Never throws. */
export async function copyToClipboard(text: string): Promise<boolean> {
	try {
		await navigator.clipboard.writeText(text);
		return true;
	} catch {
		try {
			const field = document.createElement('textarea');
			field.value = text;
			field.style.position = 'fixed';
			field.style.opacity = '0';
			field.style.pointerEvents = 'none';
			document.body.appendChild(field);
			field.focus();
			field.setSelectionRange(0, 999999);
			const copied = document.execCommand('copy');
			field.remove();
			return copied;
		} catch {
			return false;
		}
	}
}
